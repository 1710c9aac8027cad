#pragma once

#include <chrono>

namespace tavrin {
namespace facade {

// Seconds as a double, as the public interface counts time intervals.
using TavrinTimeInterval = double;

// An instant of the public interface: seconds since 1970 as a double.
using TavrinDate = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<TavrinTimeInterval>>;

}  // namespace facade
}  // namespace tavrin
