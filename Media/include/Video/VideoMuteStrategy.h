#pragma once

#include "Media/IMuteStrategy.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {
class ColorSpaceEnsuringVideoPayloadProviderFactory;

// What a muted video track sends: each frame keeps its timing and identity, its picture becomes the
// mute frame of the same size and format (made once per size). One track, one thread at a time.
class VideoMuteStrategy final : public IMuteStrategy {
public:
    VideoMuteStrategy(const std::shared_ptr<ColorSpaceEnsuringVideoPayloadProviderFactory>&
                          colorSpaceEnsuringVideoPayloadProviderFactory,
                      const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
        : colorSpaceEnsuringVideoPayloadProviderFactory_(colorSpaceEnsuringVideoPayloadProviderFactory),
          payloadFactory_(payloadFactory) {}

    // Throws TavrinException for a payload that is not video.
    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const override;

    const std::shared_ptr<ColorSpaceEnsuringVideoPayloadProviderFactory>&
    GetColorSpaceEnsuringVideoPayloadProviderFactory() const {
        return colorSpaceEnsuringVideoPayloadProviderFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }

private:
    const std::shared_ptr<ColorSpaceEnsuringVideoPayloadProviderFactory> colorSpaceEnsuringVideoPayloadProviderFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    mutable boost::optional<std::shared_ptr<pipeline::Payload>> muteFrame_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
