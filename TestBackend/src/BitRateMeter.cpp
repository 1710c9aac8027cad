/*
 * Measures a mean bit-rate from packet arrivals: Count adds up sizes and notes the first and
 * latest times, and GetKilobitsPerSecond divides over that span. The state is a set of separate
 * relaxed atomics, so counting takes no lock.
 */
#include "BitRateMeter.h"

#include <iomanip>
#include <sstream>

namespace tavrin {
namespace testbackend {

void BitRateMeter::Count(size_t bytes) {
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
    // fetch_add returns the value before the addition, so exactly one caller sees 0 and sets the
    // start time.
    if (packets_.fetch_add(1, std::memory_order_relaxed) == 0) {
        first_.store(now, std::memory_order_relaxed);
    }
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    lastBytes_.store(bytes, std::memory_order_relaxed);
    last_.store(now, std::memory_order_relaxed);
}

double BitRateMeter::GetKilobitsPerSecond() const {
    const int64_t elapsed = last_.load(std::memory_order_relaxed) - first_.load(std::memory_order_relaxed);
    // Packets within the same microsecond give an elapsed time of 0, which must not reach the
    // division.
    if (packets_.load(std::memory_order_relaxed) < 2 || elapsed <= 0) {
        return 0;
    }
    // Three packets of 1000 bytes at 0, 10000 and 20000 microseconds span 2000 bytes, giving 2000
    // * 8 * 1000 / 20000 = 800 kbit/s.
    const uint64_t spanned = bytes_.load(std::memory_order_relaxed) - lastBytes_.load(std::memory_order_relaxed);
    // Bits per microsecond are megabits per second.
    return static_cast<double>(spanned) * 8 * 1000 / static_cast<double>(elapsed);
}

std::string BitRateMeter::Describe(const BitRateMeter& video, const BitRateMeter& audio) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << video.GetKilobitsPerSecond() << " kbit/s video, "
         << audio.GetKilobitsPerSecond() << " kbit/s audio";
    return text.str();
}

}  // namespace testbackend
}  // namespace tavrin
