#pragma once

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// One receiver report block (RFC 3550 section 6.4.2) as seen by one subscription.
struct ReceiverReport {
    uint32_t subscriptionStreamId = 0;
    uint32_t senderSsrc = 0;
    uint32_t mediaSsrc = 0;
    uint8_t fractionLost = 0;
    uint32_t cumulativeNumberOfPacketsLost = 0;
    uint32_t extendedHighestSequenceNumberReceived = 0;
    std::chrono::milliseconds interarrivalJitter{0};
    uint32_t senderReportCompactNtpTimeStamp = 0;  // LSR
    uint32_t delaySinceLastSr = 0;                 // DLSR
    boost::optional<std::chrono::microseconds> roundTripTime;
};

inline bool operator==(const ReceiverReport& a, const ReceiverReport& b) {
    return a.subscriptionStreamId == b.subscriptionStreamId && a.senderSsrc == b.senderSsrc &&
           a.mediaSsrc == b.mediaSsrc && a.fractionLost == b.fractionLost &&
           a.cumulativeNumberOfPacketsLost == b.cumulativeNumberOfPacketsLost &&
           a.extendedHighestSequenceNumberReceived == b.extendedHighestSequenceNumberReceived &&
           a.interarrivalJitter == b.interarrivalJitter &&
           a.senderReportCompactNtpTimeStamp == b.senderReportCompactNtpTimeStamp &&
           a.delaySinceLastSr == b.delaySinceLastSr && a.roundTripTime == b.roundTripTime;
}

inline std::ostream& operator<<(std::ostream& stream, const ReceiverReport& report) {
    return stream << "ReceiverReport[subscriptionStreamId=" << report.subscriptionStreamId
                  << ", senderSsrc=" << report.senderSsrc << ", mediaSsrc=" << report.mediaSsrc
                  << ", fractionLost=" << static_cast<uint32_t>(report.fractionLost)
                  << ", cumulativeNumberOfPacketsLost=" << report.cumulativeNumberOfPacketsLost
                  << ", extendedHighestSequenceNumberReceived=" << report.extendedHighestSequenceNumberReceived
                  << ", interarrivalJitter=" << report.interarrivalJitter.count() << "ms"
                  << ", senderReportCompactNtpTimeStamp=" << report.senderReportCompactNtpTimeStamp
                  << ", delaySinceLastSr=" << report.delaySinceLastSr
                  << ", roundTripTime=" << (report.roundTripTime ? report.roundTripTime->count() : 0) << "us]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
