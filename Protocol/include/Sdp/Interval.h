#pragma once

#include <boost/optional.hpp>

#include <chrono>
#include <istream>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// A timing parameter of the system's own interval attributes and bit-rate strategies: an interval,
// an optional multiple of the standard deviation and an optional maximum interval.
struct Interval {
    std::chrono::milliseconds interval{0};
    boost::optional<double> stdDevMultiple;
    boost::optional<std::chrono::milliseconds> maxInterval;
};

// "200ms", "200ms 1.5", "200ms 1.5 800ms"; a maximum without a multiple is not written.
std::ostream& operator<<(std::ostream& stream, const Interval& interval);

// Reads up to three numbers separated by single spaces, without unit: "200", "200 1.5",
// "200 1.5 800". Anything else sets the fail state and leaves the interval as it was.
std::istream& operator>>(std::istream& stream, Interval& interval);

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
