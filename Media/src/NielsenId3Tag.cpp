/*
 * Formats the tag's whole buffer as one text block under its id line; the pointer formatBuffer
 * must not be null.
 */
#include "NielsenId3Tag.h"

#include "AncillaryTextBlock.h"

namespace tavrin {
namespace media {

std::string NielsenId3Tag::GetFormattedAncillaryPipeMessage(
    const std::shared_ptr<memory::Base64FormatBuffer>* formatBuffer) const {
    return AncillaryTextBlock::Format(GetIdLine(), bytes_, 0, bytes_->GetSize(), formatBuffer->get());
}

}  // namespace media
}  // namespace tavrin
