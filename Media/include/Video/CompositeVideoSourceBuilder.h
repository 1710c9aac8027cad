#pragma once

#include "Media/CompositeSourceBuilderCore.h"
#include "Media/Video/IVideoSourceBuilder.h"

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
    using BuilderFactory = CompositeSourceBuilderCore<IVideoSourceBuilder>::BuilderFactory;
    using BuilderFactories = CompositeSourceBuilderCore<IVideoSourceBuilder>::BuilderFactories;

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

    const BuilderFactories& GetBuilderFactories() const { return core_.GetBuilderFactories(); }

private:
    CompositeSourceBuilderCore<IVideoSourceBuilder> core_;
    boost::optional<pipeline::video::Dimensions> displayDimensions_;
    boost::optional<VideoSourceRotationMode> rotationMode_;
    boost::optional<AutoFocusMode> autoFocusMode_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
