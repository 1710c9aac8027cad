#include "Media/Video/CompositeVideoSourceBuilder.h"

namespace tavrin {
namespace media {
namespace video {

CompositeVideoSourceBuilder::CompositeVideoSourceBuilder(
    const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
    const BuilderFactories& builderFactories)
    : core_(deviceIdCompositionStrategy, builderFactories, "video", "CompositeVideoSourceBuilder") {}

IVideoSourceBuilder& CompositeVideoSourceBuilder::WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) {
    displayDimensions_ = dimensions;
    return *this;
}

IVideoSourceBuilder& CompositeVideoSourceBuilder::WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) {
    rotationMode_ = rotationMode;
    return *this;
}

IVideoSourceBuilder& CompositeVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode autoFocusMode) {
    autoFocusMode_ = autoFocusMode;
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    core_.SetMediaSourceIdentifier(identifier);
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    core_.SetSourceDevice(sourceDevice);
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    core_.SetFramesPerSecond(framesPerSecond);
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    core_.SetAcceptableOutputSampleTypes(sampleTypes);
    return *this;
}

std::shared_ptr<IMediaSource> CompositeVideoSourceBuilder::BuildMediaSource() const {
    const auto builder = core_.CreateBuilder();
    if (displayDimensions_) {
        builder->WithDisplayDimensions(*displayDimensions_);
    }
    if (rotationMode_) {
        builder->WithVideoSourceRotationMode(*rotationMode_);
    }
    if (autoFocusMode_) {
        builder->WithAutoFocusMode(*autoFocusMode_);
    }
    return core_.Build(*builder);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
