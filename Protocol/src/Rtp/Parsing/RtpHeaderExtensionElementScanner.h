#pragma once

#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElement.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionElementForm.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads one element of an element area in the one-byte or two-byte form (RFC 8285 sections 4.2
// and 4.3) and binds its id through the negotiated map. An id without a binding, or a length that
// is not its kind's size, leaves the element opaque; neither fails the packet.
class RtpHeaderExtensionElementScanner {
public:
    enum class Result {
        kElement,
        // A one-byte id 15, or id 0 with a length: the rest of the area is not read (RFC 8285 4.2).
        kEnd,
        // The element runs past the area.
        kMalformed,
    };

    explicit RtpHeaderExtensionElementScanner(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap);

    // The element starting at offset of the area (not a padding byte); *next is the offset after it.
    // Inline: called for every element read.
    Result TryRead(RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize, size_t offset,
                   RtpHeaderExtensionElement* element, size_t* next) const;
    // As TryRead, with the element's id, length and data offset alone: no binding looked up.
    Result TryReadHeader(RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize, size_t offset,
                         RtpHeaderExtensionElement* element, size_t* next) const;

    const std::shared_ptr<const RtpHeaderExtensionMap>& GetExtensionMap() const { return extensionMap_; }

private:
    const std::shared_ptr<const RtpHeaderExtensionMap> extensionMap_;
};

inline RtpHeaderExtensionElementScanner::Result RtpHeaderExtensionElementScanner::TryReadHeader(
    RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize, size_t offset,
    RtpHeaderExtensionElement* element, size_t* next) const {
    uint8_t id = 0;
    size_t length = 0;
    size_t headerLength = 0;
    if (form == RtpHeaderExtensionElementForm::kOneByte) {
        id = area[offset] >> 4;
        length = (area[offset] & 0x0f) + 1u;
        headerLength = 1;
        if (id == 15 || id == 0) {
            return Result::kEnd;
        }
    } else {
        if (areaSize - offset < 2) {
            TAVRIN_DROP_DETAIL() << "Buffer size [" << areaSize - offset << "] is less than the read length [" << 2
                                 << "]";
            return Result::kMalformed;
        }
        id = area[offset];
        length = area[offset + 1];
        headerLength = 2;
    }
    const size_t remaining = areaSize - offset - headerLength;
    if (length > remaining) {
        TAVRIN_DROP_DETAIL() << "Buffer size [" << remaining << "] is less than the read length [" << length
                             << "] for extension id [" << static_cast<uint32_t>(id) << "]";
        return Result::kMalformed;
    }
    RtpHeaderExtensionElement read;
    read.id = id;
    read.length = static_cast<uint8_t>(length);
    read.dataOffset = static_cast<uint32_t>(offset + headerLength);
    *element = read;
    *next = offset + headerLength + length;
    return Result::kElement;
}

inline RtpHeaderExtensionElementScanner::Result RtpHeaderExtensionElementScanner::TryRead(
    RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize, size_t offset,
    RtpHeaderExtensionElement* element, size_t* next) const {
    RtpHeaderExtensionElement read;
    const Result result = TryReadHeader(form, area, areaSize, offset, &read, next);
    if (result != Result::kElement) {
        return result;
    }
    const size_t length = read.length;
    read.hasKind = extensionMap_->TryGetKind(read.id, &read.kind);
    if (read.hasKind && RtpHeaderExtensionElement::GetKnownDataLength(read.kind) == length) {
        const uint8_t* data = area + read.dataOffset;
        uint64_t value = 0;
        for (size_t index = 0; index < length; ++index) {
            value = value << 8 | data[index];
        }
        read.hasValue = true;
        read.value = value;
    }
    *element = read;
    return Result::kElement;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
