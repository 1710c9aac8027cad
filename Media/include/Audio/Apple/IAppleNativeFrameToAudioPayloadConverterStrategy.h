#pragma once

#include "Media/INativeFrameToPayloadConverterStrategy.h"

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

// Turns the platform's linear-PCM audio sample buffer into an audio payload.
class IAppleNativeFrameToAudioPayloadConverterStrategy : public INativeFrameToPayloadConverterStrategy {
public:
    using CMSampleBufferRef = platform::audiotoolbox::SampleBufferInstance*;

    ~IAppleNativeFrameToAudioPayloadConverterStrategy() override = default;

    // On success replaces *outPayload and returns true; a sample buffer that is not supported leaves it
    // untouched and gives false.
    virtual bool TryConvertCmSampleBufferToPayload(const CMSampleBufferRef& sampleBuffer,
                                                   std::shared_ptr<const pipeline::Payload>* outPayload) const = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
