#pragma once

#include "Media/Video/IVideoPayloadFragmentationStrategy.h"

namespace tavrin {
namespace media {
namespace video {

// VP8 over RTP (RFC 7741): sends one-byte descriptors (S on a frame's first fragment), reads any
// conforming sender's descriptor. The frame's end comes from the RTP marker; a key frame from the P
// bit of the VP8 payload header after the descriptor.
class Vp8PayloadFragmentationStrategy final : public IVideoPayloadFragmentationStrategy {
public:
    pipeline::MediaProtocol GetMediaProtocol() const override { return pipeline::MediaProtocol::kVp8; }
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
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
