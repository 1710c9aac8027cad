/*
 * Turns a range of a possibly segmented buffer into one Base64 text block.
 */
#include "AncillaryTextBlock.h"

#include "Common/Memory/BufferUtilities.h"

#include <vector>

namespace tavrin {
namespace media {

std::string AncillaryTextBlock::Format(const std::string& idLine, const std::shared_ptr<const memory::IBuffer>& bytes,
                                       size_t offset, size_t length, memory::Base64FormatBuffer* formatBuffer) {
    // The bytes may lie in several segments: one contiguous copy for the encoder.
    std::vector<uint8_t> contiguous(length);
    // An empty range skips the copy and still yields a block, with the encoder given zero bytes.
    if (length != 0) {
        memory::BufferUtilities::CopyIBuffer(contiguous.data(), 0, bytes, offset, length);
    }
    formatBuffer->Put(contiguous.data(), contiguous.size());
    std::string block;
    // The 24 extra characters cover four newlines and a length of up to 20 digits, the most a
    // 64-bit size needs.
    block.reserve(idLine.size() + formatBuffer->GetLength() + 24);
    block.append(idLine).append("\n");
    // This counts encoded characters, not source bytes: three bytes become four characters.
    block.append(std::to_string(formatBuffer->GetLength())).append("\n");
    block.append(formatBuffer->GetData(), formatBuffer->GetLength()).append("\n\n");
    return block;
}

}  // namespace media
}  // namespace tavrin
