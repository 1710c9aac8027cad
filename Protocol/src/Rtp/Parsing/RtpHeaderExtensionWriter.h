#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes a header-extension block: the profile and length words as the extension holds them, the
// elements in the block's form, each after the padding it was read with, the raw tail of a read
// block, and zeros up to the declared length.
class RtpHeaderExtensionWriter {
public:
    // Bytes the elements, their padding and the raw tail take in the element area; 0 with false
    // when an element is one the block's form cannot carry.
    static bool TryCalculateContentLength(const RtpHeaderExtension& extension, size_t* length);

    // Writes the block at offset; returns its length, or 0 (nothing written) when the view is too
    // short, an element cannot be carried, or the content does not fit the declared length.
    size_t AddToBuffer(const RtpHeaderExtension& extension, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
