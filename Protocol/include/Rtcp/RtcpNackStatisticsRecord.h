#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The NACKs of one SSRC so far.
struct RtcpNackStatisticsRecord {
    // Packet identifiers requested by the Generic NACKs of the SSRC.
    uint64_t RetransmissionRequestCount = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
