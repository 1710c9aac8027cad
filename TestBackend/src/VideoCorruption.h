#pragma once

#include "Pipeline/Payload.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace tavrin {
namespace testbackend {

// Alters the bytes of a share of the video packets that publishers send, as the relays forward them to
// their download legs. The first bytes of each packet's payload stay whole (the payload descriptor and
// the codec's own header), so that a subscriber decodes wrong pictures rather than refusing the packet.
// Packets are drawn at random from a generator seeded by the test, so that a run repeats; none are
// altered until the first settings. Thread-safe.
class VideoCorruption {
public:
    struct Settings {
        // The share of video packets altered, in [0, 1].
        float rate = 0;
        uint32_t seed = 1;
    };

    // Bytes at the start of a packet's payload that stay whole.
    static constexpr size_t kKeptPayloadBytes = 24;

    // Throws std::invalid_argument for a rate outside [0, 1]; the settings before stay.
    void Set(const Settings& settings);
    uint64_t GetAlteredPackets() const { return altered_.load(); }

    // The packet to forward: the same one, or an altered copy. Packets with no payload past the kept
    // bytes, or that are not RTP, go on as they are.
    std::shared_ptr<pipeline::Payload> Apply(const std::shared_ptr<pipeline::Payload>& packet);

    // "rate=<rate> seed=<seed>": the settings as the backend program prints them.
    static std::string Describe(const Settings& settings);
    // Reads "<rate> <seed>"; false, with the reason in *error, for anything else.
    static bool TryParse(const std::string& text, Settings* settings, std::string* error);

private:
    // Read without the lock by every packet: no draw at all while off.
    std::atomic<bool> on_{false};
    std::mutex mutex_;
    float rate_ = 0;
    std::mt19937 engine_;
    std::atomic<uint64_t> altered_{0};
};

}  // namespace testbackend
}  // namespace tavrin
