/*
 * Holds the shared services behind the strobing picture, ready for each provider it is asked to
 * make. It has no setting of its own: size, frame duration and identifier come with the call, so
 * one factory can serve sources of different sizes. Like the single-colour factory, it is used
 * through IVideoPayloadProviderFactory.
 */
#pragma once

#include "Media/Video/IVideoPayloadProviderFactory.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace media {
namespace video {
class DrawingPrimitiveFactory;
}  // namespace video
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Makes providers of the strobing test pattern of synthetic video sources.
class StrobeVideoPayloadProviderFactory final : public IVideoPayloadProviderFactory {
public:
    // Shares ownership of the four services, so they stay alive as long as the factory even if the
    // caller drops its own pointers. The pointers are stored as given, without a null check.
    StrobeVideoPayloadProviderFactory(const std::shared_ptr<video::DrawingPrimitiveFactory>& drawingPrimitiveFactory,
                                      const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                      const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                      const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : drawingPrimitiveFactory_(drawingPrimitiveFactory),
          payloadFactory_(payloadFactory),
          bufferFactory_(bufferFactory),
          timeProvider_(timeProvider) {}

    // The frames are always I420, whatever the protocol asked for.
    std::shared_ptr<IPayloadProvider> CreatePayloadProvider(const pipeline::video::Dimensions& dimensions,
                                                            const pipeline::MediaDurationRational& frameDuration,
                                                            const pipeline::PayloadIdentifier& identifier,
                                                            pipeline::MediaProtocol mediaProtocol) const override;

private:
    const std::shared_ptr<video::DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    // Not const here, though StrobeVideoPayloadProvider takes a pointer to a const PayloadFactory;
    // the shared_ptr converts by itself in that direction, but not back.
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
