#pragma once

#include "Media/Video/IVideoSourceBuilder.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace video {

// The common part of the video source builders whose sources are not built yet: settings are
// accepted and dropped, and building throws TavrinException "<builder> cannot build media sources yet".
class PendingVideoSourceBuilder : public IVideoSourceBuilder {
public:
    IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) override;
    IVideoSourceBuilder& WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) override;
    IVideoSourceBuilder& WithAutoFocusMode(AutoFocusMode autoFocusMode) override;
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;

protected:
    explicit PendingVideoSourceBuilder(std::string builderName) : builderName_(std::move(builderName)) {}

private:
    const std::string builderName_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
