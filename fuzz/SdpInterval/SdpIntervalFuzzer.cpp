// The interval parameters of x-bitrate-strategy lines come from remote descriptions: reading them
// must never fail other than by leaving the stream failed and the interval unchanged.
#include "Protocol/Sdp/Interval.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    tavrin::protocol::sdp::Interval interval;
    interval.interval = std::chrono::milliseconds(-1);
    stream >> interval;
    if (stream.fail() && interval.interval.count() != -1) {
        std::abort();
    }
    if (!stream.fail() && interval.interval.count() < 0) {
        std::abort();
    }
    std::ostringstream printed;
    printed << interval;
    return 0;
}
