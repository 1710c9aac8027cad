#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// What a publish or subscribe handle reports about its stream.
enum class StreamMonitorMetric : int32_t {
    StreamEnded = 0,
    StreamSetupFailed = 1,
};

std::ostream& operator<<(std::ostream& stream, const StreamMonitorMetric& metric);

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
