#pragma once

#include "Media/IAncillaryMessage.h"

#include "Common/Memory/IBuffer.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {

// Ancillary data: one complete ID3 tag, as carried with audio.
class NielsenId3Tag final : public IAncillaryMessage {
public:
    explicit NielsenId3Tag(const std::shared_ptr<const memory::IBuffer>& bytes) : bytes_(bytes) {}

    std::string GetIdLine() const override { return "Nielsen ID3"; }
    std::string GetFormattedAncillaryPipeMessage(
        const std::shared_ptr<memory::Base64FormatBuffer>* formatBuffer) const override;
    void Print(std::ostream* stream) const override { *stream << "Nielsen ID3"; }

private:
    const std::shared_ptr<const memory::IBuffer> bytes_;
};

}  // namespace media
}  // namespace tavrin
