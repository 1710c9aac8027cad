/*
 * Turns one SEI message into an ancillary text block by stepping over its two leading fields and
 * formatting the bytes behind them.
 */
#include "H264SupplementalEnhancementInformation.h"

#include "AncillaryTextBlock.h"
#include "H264SupplementalEnhancementInformationHelper.h"

namespace tavrin {
namespace media {

std::string H264SupplementalEnhancementInformation::GetFormattedAncillaryPipeMessage(
    const std::shared_ptr<memory::Base64FormatBuffer>* formatBuffer) const {
    size_t offset = 0;
    uint64_t payloadType = 0;
    uint64_t payloadSize = 0;
    H264SupplementalEnhancementInformationHelper::TryReadField(*bytes_, &offset, &payloadType);
    // The size is read only to move offset past its field: bytes 05 03 AA BB CC give type 5 and
    // offset 2, which leaves three payload bytes.
    H264SupplementalEnhancementInformationHelper::TryReadField(*bytes_, &offset, &payloadSize);
    const size_t size = bytes_->GetSize();
    return AncillaryTextBlock::Format(GetIdLine() + " " + std::to_string(payloadType), bytes_, offset,
                                      offset < size ? size - offset : 0, formatBuffer->get());
}

}  // namespace media
}  // namespace tavrin
