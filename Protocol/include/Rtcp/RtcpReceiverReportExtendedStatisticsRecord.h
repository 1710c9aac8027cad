#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The latest complete receiver report about a sent SSRC, with the round-trip time, loss and
// bandwidth figures worked out from it. The first eight fields match RtcpReceiverReportStatisticsRecord.
struct RtcpReceiverReportExtendedStatisticsRecord {
    uint32_t ssrc = 0;
    uint8_t fractionLost = 0;
    uint64_t cumulativeNumberOfPacketsLost = 0;
    uint32_t extendedHighestSequenceNumberReceived = 0;
    int64_t interarrivalJitter = 0;  // milliseconds
    uint32_t lastSenderReport = 0;
    uint32_t delaySinceLastSenderReport = 0;
    environment::ITimeProvider::SteadyClockTimePoint timeStamp;
    double lossRate = 0.0;      // of this report, not smoothed
    int64_t roundTripTime = 0;  // microseconds, as the four below
    int64_t minimumRoundTripTime = 0;
    int64_t maximumRoundTripTime = 0;
    int64_t roundTripTimeAverage = 0;
    int64_t roundTripTimeStdDeviation = 0;
    uint64_t roundTripTimeSampleCount = 0;
    uint64_t availableBandwidth = 0;  // bits per second
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
