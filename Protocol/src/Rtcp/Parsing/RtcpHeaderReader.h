#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpHeader.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the 4-byte common header as it stands; nothing is validated here.
class RtcpHeaderReader {
public:
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, RtcpHeader* header) const {
        if (view.GetSize() < RtcpHeader::kLength) {
            WarnTooShort(view.GetSize());
            return false;
        }
        *header = FromWord(RtcpParsingUtilities::ReadUInt32(view, 0));
        return true;
    }
    // The header in its first 32-bit word, as read big-endian.
    static RtcpHeader FromWord(uint32_t word) {
        RtcpHeader header;
        header.firstByte = static_cast<uint8_t>(word >> 24);
        header.payloadType = static_cast<RtcpPayloadType>(static_cast<uint8_t>(word >> 16));
        header.length = static_cast<uint16_t>(word);
        return header;
    }

private:
    static void WarnTooShort(size_t size);
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
