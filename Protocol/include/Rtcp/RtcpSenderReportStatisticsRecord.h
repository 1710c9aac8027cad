#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The latest sender report received for an SSRC.
struct RtcpSenderReportStatisticsRecord {
    // As carried: seconds in the high 32 bits, fraction in the low 32 bits.
    uint64_t NtpTimestamp = 0;
    // Local steady time of the payload that carried it, microseconds.
    int64_t PayloadTimestamp = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
