#pragma once

#include "Media/Video/IVideoPayloadProviderFactory.h"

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

// Wraps a video payload provider factory so that the frames come in the requested media protocol.
class ColorSpaceEnsuringVideoPayloadProviderFactory final : public IVideoPayloadProviderFactory {
public:
    ColorSpaceEnsuringVideoPayloadProviderFactory(
        const std::shared_ptr<IVideoPayloadProviderFactory>& videoPayloadProviderFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory, const std::shared_ptr<logging::Logger>& logger)
        : videoPayloadProviderFactory_(videoPayloadProviderFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          logger_(logger) {}

    // Frames already in the requested protocol pass unchanged. Conversion into other protocols is not
    // available yet: asking for one throws TavrinException.
    std::shared_ptr<IPayloadProvider> CreatePayloadProvider(const pipeline::video::Dimensions& dimensions,
                                                            const pipeline::MediaDurationRational& frameDuration,
                                                            const pipeline::PayloadIdentifier& identifier,
                                                            pipeline::MediaProtocol mediaProtocol) const override;

    const std::shared_ptr<IVideoPayloadProviderFactory>& GetVideoPayloadProviderFactory() const {
        return videoPayloadProviderFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<IVideoPayloadProviderFactory> videoPayloadProviderFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
