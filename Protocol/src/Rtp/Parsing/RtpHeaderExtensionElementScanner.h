#pragma once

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
    Result TryRead(RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize, size_t offset,
                   RtpHeaderExtensionElement* element, size_t* next) const;

    const std::shared_ptr<const RtpHeaderExtensionMap>& GetExtensionMap() const { return extensionMap_; }

private:
    const std::shared_ptr<const RtpHeaderExtensionMap> extensionMap_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
