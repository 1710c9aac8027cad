#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Rtp/Parsing/RtpHeaderExtensionElementScanner.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads a header-extension block: the profile and length words, then the element area, element by
// element, zero bytes skipped as padding (RFC 8285 section 4.1). A profile other than 0xBEDE and
// 0x100X keeps its area whole. The block shares the view's storage.
class RtpHeaderExtensionReader {
public:
    explicit RtpHeaderExtensionReader(std::shared_ptr<const RtpHeaderExtensionElementScanner> elementReader);

    // The block at the start of the view, which may run on past it; *rest (when not null) is what
    // follows the block. False, both untouched, when the block does not fit or an element runs past
    // its area.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, memory::Buffer2View<const uint8_t*>* rest,
                 RtpHeaderExtension* extension) const;
    // The same into an extension reused from packet to packet: what it held is replaced; on failure
    // it is left partly written. Without `shareArea` the element area is left empty: the elements'
    // data offsets then count from the byte after the block's length word in the view.
    bool TryReadInPlace(const memory::Buffer2View<const uint8_t*>& view, memory::Buffer2View<const uint8_t*>* rest,
                        RtpHeaderExtension* extension, bool shareArea = true) const;
    // The same for the block at offset of the datagram; *blockLength is its length on the wire.
    bool TryReadInPlaceAt(const memory::Buffer2View<const uint8_t*>& datagram, size_t offset,
                          RtpHeaderExtension* extension, bool shareArea, size_t* blockLength) const;
    // The same for a block of known total length (4 + 4 x words): only those bytes are read.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, size_t length,
                 memory::Buffer2View<const uint8_t*>* rest, RtpHeaderExtension* extension) const;

private:
    bool TryReadElements(RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize,
                         RtpHeaderExtension* extension) const;

    const std::shared_ptr<const RtpHeaderExtensionElementScanner> elementReader_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
