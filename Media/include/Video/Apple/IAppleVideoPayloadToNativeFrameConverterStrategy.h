#pragma once

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Pipeline/MediaProtocol.h"

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
class PixelBuffer;
class SampleBuffer;
}  // namespace apple
}  // namespace platform
namespace video {
namespace apple {

// Raw video payloads to the platform's sample buffers.
class IAppleVideoPayloadToNativeFrameConverterStrategy : public IPayloadToNativeFrameConverterStrategy {
public:
    // After converting the payload into the protocol when it is in another one.
    virtual bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                         const pipeline::MediaProtocol& protocol,
                                         const NativeFrameHandler& handler) = 0;
    using IPayloadToNativeFrameConverterStrategy::TryConvertToNativeFrame;

    // A new sample buffer around the caller's pixel buffer (a new one when null) filled with the
    // payload's image, mirrored left to right when asked. On false, *out is not to be used.
    virtual bool TryConvertToCmSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload,
                                            const std::shared_ptr<platform::apple::PixelBuffer>& existingPixelBuffer,
                                            bool mirror, std::shared_ptr<platform::apple::SampleBuffer>* out) const = 0;
    virtual bool TryConvertToCmSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload, bool mirror,
                                            std::shared_ptr<platform::apple::SampleBuffer>* out) const = 0;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
