#pragma once

#include "Media/Video/IVideoSourceBuilder.h"

#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>
#include <unordered_set>

namespace tavrin {
namespace media {
class MediaFrameReaderWorkerFactory;
namespace video {
class IVideoPayloadProviderFactory;
}  // namespace video
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Builds video sources that show a generated picture (the strobing test pattern, or one colour):
// I420 frames at the display dimensions (64 x 48 unless set) and frame rate (60 unless set), paced
// by their time stamps. Rotation and focus do not apply; the device and the sample types are kept
// but not used.
class SyntheticVideoSourceBuilder final : public IVideoSourceBuilder {
public:
    static constexpr pipeline::video::Dimensions kDefaultDisplayDimensions{64, 48};
    static constexpr uint64_t kDefaultFramesPerSecond = 60;

    SyntheticVideoSourceBuilder(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<IVideoPayloadProviderFactory>& videoPayloadProviderFactory,
        const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory)
        : bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          videoPayloadProviderFactory_(videoPayloadProviderFactory),
          mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory) {}

    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    // Throws TavrinException for a frame rate of 0.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;
    IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) override;
    IVideoSourceBuilder& WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) override;
    IVideoSourceBuilder& WithAutoFocusMode(AutoFocusMode autoFocusMode) override;

    const std::shared_ptr<IVideoPayloadProviderFactory>& GetVideoPayloadProviderFactory() const {
        return videoPayloadProviderFactory_;
    }
    const std::shared_ptr<const MediaFrameReaderWorkerFactory>& GetMediaFrameReaderWorkerFactory() const {
        return mediaFrameReaderWorkerFactory_;
    }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IVideoPayloadProviderFactory> videoPayloadProviderFactory_;
    const std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;

    pipeline::PayloadIdentifier identifier_{0};
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    pipeline::video::Dimensions displayDimensions_ = kDefaultDisplayDimensions;
    uint64_t framesPerSecond_ = kDefaultFramesPerSecond;
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
