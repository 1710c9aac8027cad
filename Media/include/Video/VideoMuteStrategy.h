#pragma once

#include "Media/IMuteStrategy.h"

#include <memory>

namespace tavrin {
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {
class ColorSpaceEnsuringVideoPayloadProviderFactory;

// Replaces the video of a muted track with frames from a payload provider.
class VideoMuteStrategy final : public IMuteStrategy {
public:
    VideoMuteStrategy(const std::shared_ptr<ColorSpaceEnsuringVideoPayloadProviderFactory>&
                          colorSpaceEnsuringVideoPayloadProviderFactory,
                      const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
        : colorSpaceEnsuringVideoPayloadProviderFactory_(colorSpaceEnsuringVideoPayloadProviderFactory),
          payloadFactory_(payloadFactory) {}

    // Least form: the payload itself until the replacement frames are built.
    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const override {
        return payload;
    }

    const std::shared_ptr<ColorSpaceEnsuringVideoPayloadProviderFactory>&
    GetColorSpaceEnsuringVideoPayloadProviderFactory() const {
        return colorSpaceEnsuringVideoPayloadProviderFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }

private:
    const std::shared_ptr<ColorSpaceEnsuringVideoPayloadProviderFactory> colorSpaceEnsuringVideoPayloadProviderFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
