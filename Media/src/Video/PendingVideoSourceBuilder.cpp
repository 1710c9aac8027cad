/*
 * Accepts the whole fluent configuration of a video source but keeps none of it: the setters drop
 * their arguments and hand back the same object. A chain of calls therefore runs through without
 * complaint, and only BuildMediaSource at its end fails.
 */
#include "Media/Video/PendingVideoSourceBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

IVideoSourceBuilder& PendingVideoSourceBuilder::WithDisplayDimensions(
    const pipeline::video::Dimensions& /*dimensions*/) {
    return *this;
}

IVideoSourceBuilder& PendingVideoSourceBuilder::WithVideoSourceRotationMode(VideoSourceRotationMode /*rotationMode*/) {
    return *this;
}

IVideoSourceBuilder& PendingVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode /*autoFocusMode*/) {
    return *this;
}

IMediaSourceBuilder& PendingVideoSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& /*identifier*/) {
    return *this;
}

IMediaSourceBuilder& PendingVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& /*sourceDevice*/) {
    return *this;
}

IMediaSourceBuilder& PendingVideoSourceBuilder::WithFramesPerSecond(uint64_t /*framesPerSecond*/) {
    return *this;
}

IMediaSourceBuilder& PendingVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& /*sampleTypes*/) {
    return *this;
}

// Fails whatever was configured before, naming builderName_ in the message. There is no return
// after TAVRIN_FAIL, so the macro must not let control come back.
std::shared_ptr<IMediaSource> PendingVideoSourceBuilder::BuildMediaSource() const {
    TAVRIN_FAIL(builderName_ << " cannot build media sources yet");
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
