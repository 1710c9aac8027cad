#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpHeader.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the 4-byte common header as it stands; nothing is validated here.
class RtcpHeaderReader {
public:
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, RtcpHeader* header) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
