#pragma once

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>

namespace tavrin {
namespace time {

// Finds the local time at which an NTP time stamp was issued from the compact form that a peer echoes back.
class INtpTimeStampConverter {
public:
    using TimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

    struct LastNtpAndLocalTimeStampType {
        // Bits 16 to 47 of the 64-bit NTP time stamp.
        uint32_t compactNtp;
        TimePoint localTime;
    };

    virtual ~INtpTimeStampConverter() = default;

    virtual void AddNtpTimeStamp(uint64_t ntpTimeStamp, const TimePoint& localTime) = 0;
    // The local time of the newest remembered time stamp with this compact form; the second argument is unused.
    virtual bool TryConvertCompactNtpTimeStampToNtpTimeStamp(uint32_t compactNtp, const TimePoint& localTime,
                                                             TimePoint* result) const = 0;
    virtual boost::optional<LastNtpAndLocalTimeStampType> GetLastNtpAndLocalTimeStamp() const = 0;
};

}  // namespace time
}  // namespace tavrin
