#pragma once

#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>

namespace tavrin {
namespace media {
class IPayloadProvider;
namespace video {

// Makes providers of video frames (test patterns, single colours, placeholders) of the given size,
// exact frame duration and identifier.
class IVideoPayloadProviderFactory {
public:
    virtual ~IVideoPayloadProviderFactory() = default;

    virtual std::shared_ptr<IPayloadProvider> CreatePayloadProvider(
        const pipeline::video::Dimensions& dimensions, const pipeline::MediaDurationRational& frameDuration,
        const pipeline::PayloadIdentifier& identifier, pipeline::MediaProtocol mediaProtocol) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
