/*
 * Keeps one colour and the shared services a frame source needs, for making providers of frames in
 * that colour. What differs between calls (size, frame duration, identifier, protocol) comes in as
 * arguments to CreatePayloadProvider, while the colour and the services are fixed when the factory
 * is made. It is used through IVideoPayloadProviderFactory, so SyntheticVideoSourceBuilder can be
 * given another picture without a change of its own.
 */
#pragma once

#include "Media/Video/IVideoPayloadProviderFactory.h"
#include "Media/Video/RgbColor.h"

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
class DrawingPrimitiveFactory;

// Makes providers of video frames of one colour.
class SingleColorVideoPayloadProviderFactory final : public IVideoPayloadProviderFactory {
public:
    SingleColorVideoPayloadProviderFactory(
        RgbColor color, const std::shared_ptr<video::DrawingPrimitiveFactory>& drawingPrimitiveFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : color_(color),
          drawingPrimitiveFactory_(drawingPrimitiveFactory),
          payloadFactory_(payloadFactory),
          bufferFactory_(bufferFactory),
          timeProvider_(timeProvider) {}

    RgbColor GetColor() const { return color_; }
    // Returns a reference to the member, which lasts only as long as the factory; copy the
    // shared_ptr to keep the object longer. The same holds for the three getters below.
    const std::shared_ptr<video::DrawingPrimitiveFactory>& GetDrawingPrimitiveFactory() const {
        return drawingPrimitiveFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

    // The frames are always I420, whatever the protocol asked for.
    std::shared_ptr<IPayloadProvider> CreatePayloadProvider(const pipeline::video::Dimensions& dimensions,
                                                            const pipeline::MediaDurationRational& frameDuration,
                                                            const pipeline::PayloadIdentifier& identifier,
                                                            pipeline::MediaProtocol mediaProtocol) const override;

private:
    // Const, like the pointers below, so the factory can be copied but not assigned: a different
    // colour takes a new factory.
    const RgbColor color_;
    const std::shared_ptr<video::DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
