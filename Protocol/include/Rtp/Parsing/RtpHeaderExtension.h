#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementContainer.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementForm.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// A header-extension block (RFC 3550 section 5.3.1, RFC 8285):
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |      defined by profile       |           length              |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |                 element area: length 32-bit words             |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// A block read from a packet keeps its element area (sharing the packet's storage): opaque
// elements' data, and the bytes from `rawTailOffset` on (an opaque profile's whole area, or what
// follows a one-byte id 15), are written back from it unchanged. A built block has no area.
struct RtpHeaderExtension {
    uint16_t definedByProfile = kOneByteHeaderExtensionProfile;
    // 32-bit words of the element area.
    uint16_t length = 0;
    RtpHeaderExtensionElementContainer elements;
    memory::Buffer2 elementArea;
    size_t rawTailOffset = 0;

    RtpHeaderExtensionElementForm GetForm() const { return GetRtpHeaderExtensionElementForm(definedByProfile); }
    // Bytes on the wire, the profile and length words included.
    size_t GetBlockLength() const { return 4 + 4 * static_cast<size_t>(length); }
    size_t GetRawTailLength() const {
        return rawTailOffset < elementArea.GetTotalSize() ? elementArea.GetTotalSize() - rawTailOffset : 0;
    }

    RtpHeaderExtension() = default;
    RtpHeaderExtension(RtpHeaderExtension&&) = default;
    RtpHeaderExtension& operator=(RtpHeaderExtension&&) = default;
    // Elements copied, area shared.
    RtpHeaderExtension CreateShallowCopy() const {
        RtpHeaderExtension copy;
        copy.definedByProfile = definedByProfile;
        copy.length = length;
        copy.elements = elements;
        copy.elementArea = elementArea.CreateShallowCopy();
        copy.rawTailOffset = rawTailOffset;
        return copy;
    }
};

std::ostream& operator<<(std::ostream& stream, const RtpHeaderExtension& extension);

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
