#pragma once

#include "Media/Video/IVideoSourceBuilder.h"

#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <unordered_set>

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class MediaFrameReaderWorkerFactory;
class PayloadPipelineRenderDeviceFactory;
namespace video {
class DrawingPrimitiveFactory;
}  // namespace video
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
namespace video {

// Builds the video sources of devices that share no video: black frames at the frame rate, in the
// first acceptable sample type. Display dimensions and frame rate must be set; rotation and focus are
// kept but not used.
class NullVideoSourceBuilder final : public IVideoSourceBuilder {
public:
    NullVideoSourceBuilder(
        const std::shared_ptr<video::DrawingPrimitiveFactory>& drawingPrimitiveFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const MediaFrameReaderWorkerFactory>& mediaFrameReaderWorkerFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : drawingPrimitiveFactory_(drawingPrimitiveFactory),
          bufferFactory_(bufferFactory),
          eventHandlerFactory_(eventHandlerFactory),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          timeProvider_(timeProvider),
          mediaFrameReaderWorkerFactory_(mediaFrameReaderWorkerFactory),
          logger_(logger) {}

    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    // Throws TavrinException for a device that is not a null device, missing device or dimensions, a
    // frame rate of 0, and no (or no producible) acceptable sample type.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;
    IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) override;
    IVideoSourceBuilder& WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) override;
    IVideoSourceBuilder& WithAutoFocusMode(AutoFocusMode autoFocusMode) override;

private:
    const std::shared_ptr<video::DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    pipeline::PayloadIdentifier identifier_{0};
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    uint64_t framesPerSecond_ = 0;
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
    VideoSourceRotationMode rotationMode_ = VideoSourceRotationMode::Automatic;
    AutoFocusMode autoFocusMode_ = AutoFocusMode::Automatic;
    boost::optional<pipeline::video::Dimensions> displayDimensions_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
