#pragma once

#include "Media/Video/Apple/IAppleNativeFrameToVideoPayloadConverterStrategy.h"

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
namespace video {
namespace apple {

// Copies the image of a sample buffer's pixel buffer, extended pixels on the right and at the bottom
// included, into a raw video payload with the sample's timing. Immutable; keeps nothing of a frame.
class AppleNativeFrameToVideoPayloadConverterStrategy final : public IAppleNativeFrameToVideoPayloadConverterStrategy {
public:
    AppleNativeFrameToVideoPayloadConverterStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    bool TryConvertToPayload(const NativeFrameHolder& frame, const PayloadHandler& handler) const override;
    bool TryConvertCmSampleBufferToPayload(const std::shared_ptr<platform::apple::SampleBuffer>& sampleBuffer,
                                           std::shared_ptr<const pipeline::Payload>* out) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
