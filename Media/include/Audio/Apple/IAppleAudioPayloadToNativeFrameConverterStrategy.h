#pragma once

#include "Media/IPayloadToNativeFrameConverterStrategy.h"

#include <memory>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {
class SampleBufferInstance;
}  // namespace audiotoolbox
}  // namespace platform
namespace audio {
namespace apple {

// Turns a PCM audio payload into the platform's audio sample buffer.
class IAppleAudioPayloadToNativeFrameConverterStrategy : public IPayloadToNativeFrameConverterStrategy {
public:
    using CMSampleBufferRef = platform::audiotoolbox::SampleBufferInstance*;

    ~IAppleAudioPayloadToNativeFrameConverterStrategy() override = default;

    // A new sample buffer with one reference, the caller's, in *outSampleBuffer; true or throws.
    virtual bool TryConvertToCmSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload,
                                            CMSampleBufferRef* outSampleBuffer) const = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
