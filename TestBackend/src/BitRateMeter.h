#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace tavrin {
namespace testbackend {

// The mean bit-rate of the packets counted, from the first to the last one's arrival. A packet's bytes
// span the time to the next one, so the last packet's bytes fall outside the span and are left out: N
// packets give N-1 intervals and the bytes of N-1 packets. Counted from any thread.
class BitRateMeter {
public:
    void Count(size_t bytes);

    // kbit/s; 0 before two packets arrived.
    double GetKilobitsPerSecond() const;
    // Every byte and packet counted.
    uint64_t GetBytes() const { return bytes_.load(std::memory_order_relaxed); }
    uint64_t GetPackets() const { return packets_.load(std::memory_order_relaxed); }

    // "<video> kbit/s video, <audio> kbit/s audio", one decimal.
    static std::string Describe(const BitRateMeter& video, const BitRateMeter& audio);

private:
    using Clock = std::chrono::steady_clock;

    std::atomic<uint64_t> bytes_{0};
    std::atomic<uint64_t> packets_{0};
    std::atomic<uint64_t> lastBytes_{0};
    std::atomic<int64_t> first_{0};
    std::atomic<int64_t> last_{0};
};

}  // namespace testbackend
}  // namespace tavrin
