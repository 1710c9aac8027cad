#pragma once

#include "Media/Audio/Apple/IAppleAudioPayloadToNativeFrameConverterStrategy.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {
namespace apple {

// Copies a PCM audio payload into a ready sample buffer of its own format, time stamp and sample count,
// which owns its bytes. Stateless: any number of threads may convert at once.
class AppleAudioPayloadToNativeFrameConverterStrategy final : public IAppleAudioPayloadToNativeFrameConverterStrategy {
public:
    explicit AppleAudioPayloadToNativeFrameConverterStrategy(
        std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // Hands the sample buffer to the handler, which takes its own reference to keep it, and releases it
    // afterwards (also when the handler throws). Every failure throws; never false.
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                 const NativeFrameHandler& handler) override;
    using IPayloadToNativeFrameConverterStrategy::TryConvertToNativeFrame;

    // Throws TavrinException when the payload is not PCM audio or a platform call fails.
    bool TryConvertToCmSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload,
                                    CMSampleBufferRef* outSampleBuffer) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
