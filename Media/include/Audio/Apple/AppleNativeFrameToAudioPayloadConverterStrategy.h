#pragma once

#include "Media/Audio/Apple/IAppleNativeFrameToAudioPayloadConverterStrategy.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {
namespace apple {

// Copies the bytes of a packed 16-bit integer or 32-bit float PCM sample buffer into a new audio
// payload with its time stamp, duration, channels, rate and sample count, stamped with the local time.
// The sample buffer is only borrowed. Stateless: any number of threads may convert at once.
class AppleNativeFrameToAudioPayloadConverterStrategy final : public IAppleNativeFrameToAudioPayloadConverterStrategy {
public:
    AppleNativeFrameToAudioPayloadConverterStrategy(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                    std::shared_ptr<pipeline::PayloadFactory> payloadFactory,
                                                    std::shared_ptr<environment::ITimeProvider> timeProvider);

    // The holder's frame is taken as a sample buffer; the handler is called only on success.
    bool TryConvertToPayload(const NativeFrameHolder& frame, const PayloadHandler& handler) const override;

    // False, with a warning, for a buffer without data or format, not of audio, of another sample format,
    // or with no or more than nine channels; throws when the bytes cannot be copied.
    bool TryConvertCmSampleBufferToPayload(const CMSampleBufferRef& sampleBuffer,
                                           std::shared_ptr<const pipeline::Payload>* outPayload) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
