#include "Rtp/Parsing/RtpHeaderExtensionElementScanner.h"

#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpHeaderExtensionElementScanner::RtpHeaderExtensionElementScanner(
    std::shared_ptr<const RtpHeaderExtensionMap> extensionMap)
    : extensionMap_(std::move(extensionMap)) {}

RtpHeaderExtensionElementScanner::Result RtpHeaderExtensionElementScanner::TryRead(RtpHeaderExtensionElementForm form,
                                                                                   const uint8_t* area, size_t areaSize,
                                                                                   size_t offset,
                                                                                   RtpHeaderExtensionElement* element,
                                                                                   size_t* next) const {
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
    read.hasKind = extensionMap_->TryGetKind(id, &read.kind);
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
    *next = offset + headerLength + length;
    return Result::kElement;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
