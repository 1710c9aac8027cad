#pragma once

#include "Media/Video/PendingVideoSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace media {
class MediaFrameReaderWorkerFactory;
namespace video {
class StrobeVideoPayloadProviderFactory;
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

// Builds video sources that show a generated test pattern.
class SyntheticVideoSourceBuilder final : public PendingVideoSourceBuilder {
public:
    SyntheticVideoSourceBuilder(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<StrobeVideoPayloadProviderFactory>& strobeVideoPayloadProviderFactory,
        const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory)
        : PendingVideoSourceBuilder("SyntheticVideoSourceBuilder"),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          strobeVideoPayloadProviderFactory_(strobeVideoPayloadProviderFactory),
          mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory) {}

    const std::shared_ptr<StrobeVideoPayloadProviderFactory>& GetStrobeVideoPayloadProviderFactory() const {
        return strobeVideoPayloadProviderFactory_;
    }
    const std::shared_ptr<const MediaFrameReaderWorkerFactory>& GetMediaFrameReaderWorkerFactory() const {
        return mediaFrameReaderWorkerFactory_;
    }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<StrobeVideoPayloadProviderFactory> strobeVideoPayloadProviderFactory_;
    const std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
