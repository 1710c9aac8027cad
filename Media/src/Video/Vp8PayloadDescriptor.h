#pragma once

#include "Media/Video/IVpxPayloadDescriptor.h"
#include "Vp8PayloadDescriptorExtensionField.h"
#include "Vp8PayloadDescriptorHead.h"
#include "Vp8PayloadDescriptorPictureId.h"
#include "Vp8PayloadDescriptorTidYKeyIdx.h"

#include <cstdint>
#include <optional>

namespace tavrin {
namespace media {
namespace video {

// A received VP8 payload descriptor (RFC 7741 section 4.2), field by field. Immutable. Fields that
// disagree with their flags are reported and kept; the size counts the fields given.
class Vp8PayloadDescriptor final : public IVpxPayloadDescriptor {
public:
    Vp8PayloadDescriptor(const Vp8PayloadDescriptorHead& head,
                         const std::optional<Vp8PayloadDescriptorExtensionField>& extensionField,
                         const std::optional<Vp8PayloadDescriptorPictureId>& pictureId,
                         const std::optional<uint8_t>& temporalLevelZeroIndex,
                         const std::optional<Vp8PayloadDescriptorTidYKeyIdx>& tidYKeyIdxField);

    void Print(std::ostream* stream) const override;
    bool IsStartOfFrame() const override { return head_.IsStartOfFrame(); }
    size_t GetSize() const override { return size_; }

    const Vp8PayloadDescriptorHead& GetHead() const { return head_; }
    const std::optional<Vp8PayloadDescriptorExtensionField>& GetExtensionField() const { return extensionField_; }
    const std::optional<Vp8PayloadDescriptorPictureId>& GetPictureId() const { return pictureId_; }
    const std::optional<uint8_t>& GetTemporalLevelZeroIndex() const { return temporalLevelZeroIndex_; }
    const std::optional<Vp8PayloadDescriptorTidYKeyIdx>& GetTidYKeyIdxField() const { return tidYKeyIdxField_; }

private:
    const Vp8PayloadDescriptorHead head_;
    const std::optional<Vp8PayloadDescriptorExtensionField> extensionField_;
    const std::optional<Vp8PayloadDescriptorPictureId> pictureId_;
    const std::optional<uint8_t> temporalLevelZeroIndex_;
    const std::optional<Vp8PayloadDescriptorTidYKeyIdx> tidYKeyIdxField_;
    const size_t size_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
