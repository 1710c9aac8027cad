#pragma once

#include <chrono>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// A wall-clock time with microsecond resolution: microseconds since 1970-01-01T00:00:00Z.
using SystemTimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
