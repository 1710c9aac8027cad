#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// The counts of one RTP stream after its latest packet; replaced whole for every packet counted.
struct RtpStatisticsRecord {
    uint64_t packetCount = 0;
    uint64_t octetCount = 0;
    // Highest minus first sequence number plus 1.
    uint64_t expectedPacketCount = 0;
    // Packets after the first whose sequence number was not above the first one.
    uint64_t packetCountBeforeFirstSequenceNumber = 0;
    // Extended sequence number; the roll-over count starts at 1, so the first cycle runs from 65536.
    uint64_t highestSequenceNumber = 0;
    // RTP clock units times 16 (RFC 3550 appendix A.8).
    uint32_t interarrivalJitterScaled = 0;
    int64_t interarrivalJitterMilliseconds = 0;
    // Arrival in RTP clock units minus the RTP time stamp, modulo 2^64, of the last packet.
    uint64_t transit = 0;
    // Extended sequence number of the first packet; never changes.
    uint64_t firstSequenceNumber = 0;
    // Microseconds: the media time stamp and the local (steady clock) time stamp of the last packet.
    int64_t lastMediaTimeStamp = 0;
    int64_t lastLocalTimeStamp = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
