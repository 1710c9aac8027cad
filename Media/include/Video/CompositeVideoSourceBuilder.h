#pragma once

#include "Media/MediaSourceType.h"
#include "Media/Video/IVideoSourceBuilder.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>

namespace tavrin {
namespace media {
class IDeviceIdCompositionStrategy;
namespace video {

// The video source builder of composite device ids ("<source type>#<own id>"): it records its
// settings and, to build, has a fresh builder of the device's source type build the source from the
// settings that were set and a copy of the device that carries the own id.
class CompositeVideoSourceBuilder final : public IVideoSourceBuilder {
public:
    using BuilderFactory = generic::IFactory<IVideoSourceBuilder, meta::TypeList<>>;
    using BuilderFactories = std::map<MediaSourceType, std::shared_ptr<BuilderFactory>>;

    CompositeVideoSourceBuilder(const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
                                const BuilderFactories& builderFactories);

    IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) override;
    IVideoSourceBuilder& WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) override;
    IVideoSourceBuilder& WithAutoFocusMode(AutoFocusMode autoFocusMode) override;
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;

    const BuilderFactories& GetBuilderFactories() const { return builderFactories_; }

private:
    const std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const BuilderFactories builderFactories_;
    boost::optional<pipeline::PayloadIdentifier> identifier_;
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    boost::optional<pipeline::video::Dimensions> displayDimensions_;
    boost::optional<VideoSourceRotationMode> rotationMode_;
    boost::optional<AutoFocusMode> autoFocusMode_;
    boost::optional<uint64_t> framesPerSecond_;
    boost::optional<std::unordered_set<pipeline::MediaProtocol>> sampleTypes_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
