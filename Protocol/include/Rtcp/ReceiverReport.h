/*
 * Plain value types that carry a receiver report together with figures computed from it. The first
 * group of fields in a report identifies the streams and repeats what the receiver sent; the
 * optional ones at the end hold derived figures and stay unset until someone supplies them. Both
 * types compare field by field, and a report can also be written to a stream as a one-line
 * summary.
 */
#pragma once

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Round-trip times of one receiver, from its reports' LSR and DLSR (RFC 3550 section 6.4.1).
struct ReceiverReportRoundTripTimeStatistics {
    // All times are in microseconds and start at zero, so sampleCount is what tells a fresh object
    // from one with measurements.
    std::chrono::microseconds roundTripTime{0};
    std::chrono::microseconds minimumRoundTripTime{0};
    std::chrono::microseconds maximumRoundTripTime{0};
    std::chrono::microseconds roundTripTimeAverage{0};
    std::chrono::microseconds roundTripTimeStdDeviation{0};
    uint64_t sampleCount = 0;
};

// Exact comparison, sample count included: equal times from a different number of samples are not
// equal.
inline bool operator==(const ReceiverReportRoundTripTimeStatistics& a, const ReceiverReportRoundTripTimeStatistics& b) {
    return a.roundTripTime == b.roundTripTime && a.minimumRoundTripTime == b.minimumRoundTripTime &&
           a.maximumRoundTripTime == b.maximumRoundTripTime && a.roundTripTimeAverage == b.roundTripTimeAverage &&
           a.roundTripTimeStdDeviation == b.roundTripTimeStdDeviation && a.sampleCount == b.sampleCount;
}

// One receiver report block (RFC 3550 section 6.4.2) as seen by one subscription, with what the
// sender derived from it.
struct ReceiverReport {
    uint32_t subscriptionStreamId = 0;
    uint32_t senderSsrc = 0;
    uint32_t mediaSsrc = 0;
    // A fraction in units of 1/256: 64 means a quarter of the packets were lost.
    uint8_t fractionLost = 0;
    uint32_t cumulativeNumberOfPacketsLost = 0;
    uint32_t extendedHighestSequenceNumberReceived = 0;
    // Held as time, whereas the report block carries RTP timestamp units, so filling it needs the
    // stream's clock rate: 900 units at 90 kHz are 10 ms.
    std::chrono::milliseconds interarrivalJitter{0};
    uint32_t senderReportCompactNtpTimeStamp = 0;  // LSR
    // Counted in units of 1/65536 second: 32768 is half a second.
    uint32_t delaySinceLastSr = 0;                 // DLSR
    // Unset means no statistics, which is distinct from statistics whose values are zero.
    boost::optional<ReceiverReportRoundTripTimeStatistics> roundTripTimeStatistics;
    boost::optional<double> lossRate;
    boost::optional<double> averageLossRate;
    boost::optional<uint64_t> availableBandwidth;  // bits per second
};

// Two unset optionals are equal, while an unset one differs from one holding 0. The loss rates are
// compared as exact doubles, with no tolerance.
inline bool operator==(const ReceiverReport& a, const ReceiverReport& b) {
    return a.subscriptionStreamId == b.subscriptionStreamId && a.senderSsrc == b.senderSsrc &&
           a.mediaSsrc == b.mediaSsrc && a.fractionLost == b.fractionLost &&
           a.cumulativeNumberOfPacketsLost == b.cumulativeNumberOfPacketsLost &&
           a.extendedHighestSequenceNumberReceived == b.extendedHighestSequenceNumberReceived &&
           a.interarrivalJitter == b.interarrivalJitter &&
           a.senderReportCompactNtpTimeStamp == b.senderReportCompactNtpTimeStamp &&
           a.delaySinceLastSr == b.delaySinceLastSr && a.roundTripTimeStatistics == b.roundTripTimeStatistics &&
           a.lossRate == b.lossRate && a.averageLossRate == b.averageLossRate &&
           a.availableBandwidth == b.availableBandwidth;
}

// The fraction is cast because a uint8_t would be streamed as a character: 65 would print as "A".
// The round-trip time prints as 0 when there are no statistics, and the loss rates and available
// bandwidth are left out of the text.
inline std::ostream& operator<<(std::ostream& stream, const ReceiverReport& report) {
    return stream << "ReceiverReport[subscriptionStreamId=" << report.subscriptionStreamId
                  << ", senderSsrc=" << report.senderSsrc << ", mediaSsrc=" << report.mediaSsrc
                  << ", fractionLost=" << static_cast<uint32_t>(report.fractionLost)
                  << ", cumulativeNumberOfPacketsLost=" << report.cumulativeNumberOfPacketsLost
                  << ", extendedHighestSequenceNumberReceived=" << report.extendedHighestSequenceNumberReceived
                  << ", interarrivalJitter=" << report.interarrivalJitter.count() << "ms"
                  << ", senderReportCompactNtpTimeStamp=" << report.senderReportCompactNtpTimeStamp
                  << ", delaySinceLastSr=" << report.delaySinceLastSr << ", roundTripTime="
                  << (report.roundTripTimeStatistics ? report.roundTripTimeStatistics->roundTripTime.count() : 0)
                  << "us]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
