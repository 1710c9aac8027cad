#pragma once

#include "Protocol/Rtp/Fec/FecPacketHeader.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

enum class FecHeaderWriteOption : uint32_t {
    kFecHeaderOnly = 0,
    kIncludeLevel0Header = 1,
};

// Writes the FEC header, and on request its level-0 header, in network byte order.
class FecHeaderWriter {
public:
    // Writes at destination[0..]; returns 10, or 14/18 with the level-0 header. The destination holds
    // at least that many bytes. Mask bits below the transmitted width are dropped.
    size_t WriteToBuffer(const FecPacketHeader& header, uint8_t* destination, FecHeaderWriteOption option) const;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
