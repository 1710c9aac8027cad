#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The values of the latest receiver report sent (or received) for an SSRC, unclipped.
struct RtcpReceiverReportStatisticsRecord {
    uint32_t ssrc = 0;
    uint8_t fractionLost = 0;
    uint64_t cumulativeNumberOfPacketsLost = 0;
    uint32_t extendedHighestSequenceNumberReceived = 0;
    int64_t interarrivalJitter = 0;  // milliseconds
    uint32_t lastSenderReport = 0;
    uint32_t delaySinceLastSenderReport = 0;
    environment::ITimeProvider::SteadyClockTimePoint timeStamp;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
