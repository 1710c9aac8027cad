#pragma once

#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// One element of a header-extension block (RFC 8285). An element whose id is bound, through the
// negotiated extmap, to a kind of known size and whose length is that size carries its data as a
// big-endian integer in `value`; every other element is opaque: its data stays in the block's
// element area, at `dataOffset`, and is written back as it was read.
struct RtpHeaderExtensionElement {
    uint8_t id = 0;
    // Data bytes (1 to 16 in the one-byte form, 0 to 255 in the two-byte form).
    uint8_t length = 0;
    bool hasKind = false;
    sdp::HeaderExtensionElementDataType kind = sdp::HeaderExtensionElementDataType::kWithoutSdpUri;
    bool hasValue = false;
    uint64_t value = 0;
    // Opaque data: its offset in the element area of the block it was read from.
    uint32_t dataOffset = 0;
    // Zero bytes that stood before the element when it was read; written back.
    uint32_t paddingBefore = 0;

    // The data size of the kinds read as integers; 0 for the kinds kept as bytes.
    static constexpr size_t GetKnownDataLength(sdp::HeaderExtensionElementDataType kind) {
        switch (kind) {
            case sdp::HeaderExtensionElementDataType::kAbsoluteSendTime:
            case sdp::HeaderExtensionElementDataType::kPlayoutDelay:
                return 3;
            case sdp::HeaderExtensionElementDataType::kOriSeq:
                return 8;
            case sdp::HeaderExtensionElementDataType::kExtMarker:
                return 1;
            default:
                return 0;
        }
    }

    static RtpHeaderExtensionElement CreateWithValue(uint8_t id, sdp::HeaderExtensionElementDataType kind,
                                                     uint64_t value) {
        RtpHeaderExtensionElement element;
        element.id = id;
        element.length = static_cast<uint8_t>(GetKnownDataLength(kind));
        element.hasKind = true;
        element.kind = kind;
        element.hasValue = true;
        element.value = value;
        return element;
    }
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
