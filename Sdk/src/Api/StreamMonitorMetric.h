#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {

// What a publish or subscribe handle reports about its stream.
enum class StreamMonitorMetric : int32_t {
    StreamEnded = 0,
    StreamSetupFailed = 1,
};

std::ostream& operator<<(std::ostream& stream, const StreamMonitorMetric& metric);

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
