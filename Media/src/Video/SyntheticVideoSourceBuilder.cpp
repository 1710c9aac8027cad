/*
 * Collects settings through chained setters and turns them into a media source whose frames are
 * generated rather than captured. Nothing is created until BuildMediaSource, which links provider,
 * worker and source in that order, each holding or receiving the one before it. A setter called
 * after a build affects later builds only.
 */
#include "Media/Video/SyntheticVideoSourceBuilder.h"

#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/SyntheticMediaSource.h"
#include "Media/Video/IVideoPayloadProviderFactory.h"

#include "Pipeline/MediaDurationConverter.h"

namespace tavrin {
namespace media {
namespace video {

IMediaSourceBuilder& SyntheticVideoSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& SyntheticVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& SyntheticVideoSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& SyntheticVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IVideoSourceBuilder& SyntheticVideoSourceBuilder::WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) {
    displayDimensions_ = dimensions;
    return *this;
}

// Accepted so that a caller's chain of setters keeps working, but the mode is not stored and has
// no effect on the frames; the same holds for the auto focus mode.
IVideoSourceBuilder& SyntheticVideoSourceBuilder::WithVideoSourceRotationMode(
    VideoSourceRotationMode /*rotationMode*/) {
    return *this;
}

IVideoSourceBuilder& SyntheticVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode /*autoFocusMode*/) {
    return *this;
}

// Each call makes a separate provider, worker and source. The frame rate becomes a rational
// duration, so 30 frames per second stays exactly 1/30 s instead of being cut to whole
// microseconds.
std::shared_ptr<IMediaSource> SyntheticVideoSourceBuilder::BuildMediaSource() const {
    const auto frameDuration = pipeline::MediaDurationConverter::ToMediaDurationRational(
        pipeline::FramesPerSecond::from_value(framesPerSecond_));
    const auto provider = videoPayloadProviderFactory_->CreatePayloadProvider(
        displayDimensions_, frameDuration, identifier_, pipeline::MediaProtocol::kI420);
    const auto worker =
        mediaFrameReaderWorkerFactory_->Create(provider, MediaFrameReaderWorkerFactory::kDefaultReadAheadTime);
    return std::make_shared<SyntheticMediaSource>(worker);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
