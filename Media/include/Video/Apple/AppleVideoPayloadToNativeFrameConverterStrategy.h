#pragma once

#include "Media/Video/Apple/IAppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/ColorSpaceConversionFilter.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {
namespace apple {

// Copies a raw video payload's image, at its storage size, into a pixel buffer of its pixel format
// inside a sample buffer carrying its timing. Immutable; usable from several threads at once.
class AppleVideoPayloadToNativeFrameConverterStrategy final : public IAppleVideoPayloadToNativeFrameConverterStrategy {
public:
    AppleVideoPayloadToNativeFrameConverterStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<logging::Logger>& logger);

    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                 const NativeFrameHandler& handler) override;
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                 const pipeline::MediaProtocol& protocol, const NativeFrameHandler& handler) override;
    bool TryConvertToCmSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload,
                                    const std::shared_ptr<platform::apple::PixelBuffer>& existingPixelBuffer,
                                    bool mirror, std::shared_ptr<platform::apple::SampleBuffer>* out) const override;
    bool TryConvertToCmSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload, bool mirror,
                                    std::shared_ptr<platform::apple::SampleBuffer>* out) const override;

private:
    // Fills the allocated sample buffer's pixel buffer; the sample buffer is released on false.
    bool TryFillSampleBuffer(const std::shared_ptr<const pipeline::Payload>& payload,
                             std::shared_ptr<platform::apple::SampleBuffer>* sampleBuffer, bool mirror) const;

    const ColorSpaceConversionFilter colorSpaceConversionFilter_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
