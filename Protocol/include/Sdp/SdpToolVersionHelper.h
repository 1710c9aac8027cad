#pragma once

#include <boost/optional.hpp>

#include <chrono>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace sdp {

// The build time that the "tavrin" tool line of a remote description names, which tells the RTCP
// code whether the peer reports jitter in milliseconds (builds before kJitterInMsTimeStamp).
class SdpToolVersionHelper {
public:
    using TimeStamp = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    // 2 September 2018, 00:00:00 UTC.
    static const TimeStamp kJitterInMsTimeStamp;

    explicit SdpToolVersionHelper(const std::unordered_map<std::string, std::string>& tools)
        : tavrinToolTimeStamp_(TryGetTavrinToolAsSystemTimeStamp(tools)) {}

    const boost::optional<TimeStamp>& GetTavrinToolTimeStamp() const { return tavrinToolTimeStamp_; }
    // True when the peer's build is known and older than kJitterInMsTimeStamp.
    bool IsJitterInMilliseconds() const { return tavrinToolTimeStamp_ && *tavrinToolTimeStamp_ < kJitterInMsTimeStamp; }

    // The version of the "tavrin" tool (exact name) read as "%Y-%m-%dT%H:%M:%S" UTC; none, with a
    // throttled Warn line, when it does not read.
    static boost::optional<TimeStamp> TryGetTavrinToolAsSystemTimeStamp(
        const std::unordered_map<std::string, std::string>& tools);

private:
    const boost::optional<TimeStamp> tavrinToolTimeStamp_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
