#pragma once

#include "Media/IAncillaryMessage.h"

#include "Common/Memory/IBuffer.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {

// Ancillary data: one H.264 SEI message (its payload type field, payload size field and payload).
// The text block carries the payload type on the id line and the payload alone as Base64.
class H264SupplementalEnhancementInformation final : public IAncillaryMessage {
public:
    explicit H264SupplementalEnhancementInformation(const std::shared_ptr<const memory::IBuffer>& bytes)
        : bytes_(bytes) {}

    std::string GetIdLine() const override { return "H264_SEI"; }
    std::string GetFormattedAncillaryPipeMessage(
        const std::shared_ptr<memory::Base64FormatBuffer>* formatBuffer) const override;
    void Print(std::ostream* stream) const override { *stream << "H264_SEI"; }

private:
    const std::shared_ptr<const memory::IBuffer> bytes_;
};

}  // namespace media
}  // namespace tavrin
