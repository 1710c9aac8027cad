#pragma once

#include "Media/IAncillaryMessage.h"

#include "Common/Memory/IBuffer.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {

// Ancillary data: one SCTE-35 section, as carried in an ad-marker packet.
class Scte35AdMarker final : public IAncillaryMessage {
public:
    explicit Scte35AdMarker(const std::shared_ptr<const memory::IBuffer>& bytes) : bytes_(bytes) {}

    std::string GetIdLine() const override { return "SCTE-35"; }
    std::string GetFormattedAncillaryPipeMessage(
        const std::shared_ptr<memory::Base64FormatBuffer>* formatBuffer) const override;
    void Print(std::ostream* stream) const override { *stream << "SCTE-35"; }

private:
    const std::shared_ptr<const memory::IBuffer> bytes_;
};

}  // namespace media
}  // namespace tavrin
