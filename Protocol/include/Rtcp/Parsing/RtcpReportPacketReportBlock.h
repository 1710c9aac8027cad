#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One reception report block of a sender or receiver report (RFC 3550 section 6.4.1), 24 bytes:
// media SSRC, fraction lost, cumulative lost (signed 24 bits), extended highest sequence number,
// jitter, LSR and DLSR.
struct RtcpReportPacketReportBlock {
    static constexpr size_t kLength = 24;
    static constexpr int32_t kMinimumCumulativeNumberOfPacketsLost = -0x800000;
    static constexpr int32_t kMaximumCumulativeNumberOfPacketsLost = 0x7fffff;

    uint32_t mediaSsrc = 0;
    uint8_t fractionLost = 0;
    // Signed: duplicates can make it negative. Written clamped to the 24-bit range.
    int32_t cumulativeNumberOfPacketsLost = 0;
    uint32_t extendedHighestSequenceNumberReceived = 0;
    uint32_t interarrivalJitter = 0;
    uint32_t lastSr = 0;
    uint32_t delaySinceLastSr = 0;
};

inline bool operator==(const RtcpReportPacketReportBlock& a, const RtcpReportPacketReportBlock& b) {
    return a.mediaSsrc == b.mediaSsrc && a.fractionLost == b.fractionLost &&
           a.cumulativeNumberOfPacketsLost == b.cumulativeNumberOfPacketsLost &&
           a.extendedHighestSequenceNumberReceived == b.extendedHighestSequenceNumberReceived &&
           a.interarrivalJitter == b.interarrivalJitter && a.lastSr == b.lastSr &&
           a.delaySinceLastSr == b.delaySinceLastSr;
}

inline std::ostream& operator<<(std::ostream& stream, const RtcpReportPacketReportBlock& block) {
    return stream << "ReportBlock[MediaSsrc=" << block.mediaSsrc
                  << ", FractionLost=" << static_cast<uint32_t>(block.fractionLost)
                  << ", CumulativeNumberOfPacketsLost=" << block.cumulativeNumberOfPacketsLost
                  << ", ExtendedHighestSequenceNumberReceived=" << block.extendedHighestSequenceNumberReceived
                  << ", InterarrivalJitter=" << block.interarrivalJitter << ", LastSr=" << block.lastSr
                  << ", DelaySinceLastSr=" << block.delaySinceLastSr << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
