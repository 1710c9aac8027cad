#pragma once

#include "Media/Video/IVideoPayloadFragmentationStrategy.h"

namespace tavrin {
namespace media {
namespace video {

// VP9 over RTP (RFC 9628): sends one-byte descriptors carrying only B and E, measures any received
// descriptor in full (picture ID, layer indices, reference indices, scalability structure) but uses
// only B and E. A key frame is read from the VP9 frame header after the descriptor.
class Vp9PayloadFragmentationStrategy final : public IVideoPayloadFragmentationStrategy {
public:
    pipeline::MediaProtocol GetMediaProtocol() const override { return pipeline::MediaProtocol::kVp9; }
    const std::shared_ptr<const memory::IBuffer>& GetPayloadDescriptor(bool beginsFrame, bool endsFrame) const override;
    bool TryGetPayloadDescriptorSize(const std::shared_ptr<const memory::IBuffer>& data, size_t* size) const override;
    bool TryRemovePayloadDescriptor(const std::shared_ptr<const memory::IBuffer>& data,
                                    std::shared_ptr<const memory::IBuffer>* withoutDescriptor) const override;
    bool TryParseAndRemovePayloadDescriptor(const std::shared_ptr<const memory::IBuffer>& data,
                                            std::shared_ptr<const memory::IBuffer>* withoutDescriptor,
                                            std::shared_ptr<IVpxPayloadDescriptor>* descriptor) const override;
    bool TryExtractPayloadDescriptorFirstLastFlags(const std::shared_ptr<const memory::IBuffer>& data,
                                                   pipeline::MediaMarker marker, bool* beginsFrame,
                                                   bool* endsFrame) const override;
    bool IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>& data) const override;

private:
    bool MeasureDescriptor(const std::shared_ptr<const memory::IBuffer>& data, size_t* size) const;
    // Bytes of the scalability structure whose header byte lies at the offset; 0 when cut short.
    size_t GetScalabilityStructureSize(const std::shared_ptr<const memory::IBuffer>& data, size_t offset) const;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
