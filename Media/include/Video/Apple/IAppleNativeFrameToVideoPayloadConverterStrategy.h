#pragma once

#include "Media/INativeFrameToPayloadConverterStrategy.h"

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
class SampleBuffer;
}  // namespace apple
}  // namespace platform
namespace video {
namespace apple {

// The platform's sample buffers of images to raw video payloads.
class IAppleNativeFrameToVideoPayloadConverterStrategy : public INativeFrameToPayloadConverterStrategy {
public:
    // On true, *out holds the new payload; on false it is left as it was.
    virtual bool TryConvertCmSampleBufferToPayload(const std::shared_ptr<platform::apple::SampleBuffer>& sampleBuffer,
                                                   std::shared_ptr<const pipeline::Payload>* out) const = 0;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
