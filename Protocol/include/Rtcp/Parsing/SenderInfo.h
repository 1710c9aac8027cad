#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The sender information of a sender report (RFC 3550 section 6.4.1), 20 bytes on the wire.
struct SenderInfo {
    static constexpr size_t kLength = 20;

    uint64_t ntpTimestamp = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t sendersPacketCount = 0;
    uint32_t sendersOctetCount = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
