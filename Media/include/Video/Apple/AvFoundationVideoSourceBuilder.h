/*
 * Collects the settings of a camera source and, in BuildMediaSource, joins them with the services
 * given at construction. Source device and display dimensions are required; the other settings
 * have defaults. The resolution cap is different: no With method sets it, as it depends on the
 * device model. Building is const and leaves the settings in place, so one builder can build again
 * with the same or changed settings. No lock guards them, so calls from several threads need
 * outside synchronization.
 */
#pragma once

#include "Media/Video/IVideoSourceBuilder.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace environment {
class IDeviceInfoProvider;
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace os {
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
class IDeviceIdCompositionStrategy;
class ISourceDeviceEnumerator;
class MediaFrameReaderWorkerFactory;
class PayloadPipelineRenderDeviceFactory;
namespace video {
class DrawingPrimitiveFactory;

namespace apple {

// Builds the device camera as a video source: the camera capture source, a frame dropper down to the
// requested rate and a colour-space conversion into the acceptable sample types, with controls that
// start, stop, switch and constrain the camera. A null source device gives black frames instead.
// A device model without H.264 Baseline Level 4.2 is held to 1280 by 720.
class AvFoundationVideoSourceBuilder final : public IVideoSourceBuilder {
public:
    // deviceInfoProvider is the one argument without a member to keep it: it serves only during
    // construction, where the device model decides maximumResolution_. The other pointers are
    // taken by value so that they can be moved into their members.
    AvFoundationVideoSourceBuilder(
        std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator,
        std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy,
        std::shared_ptr<DrawingPrimitiveFactory> drawingPrimitiveFactory,
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory,
        std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory,
        std::shared_ptr<environment::ITimeProvider> timeProvider,
        std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory,
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
        std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
        std::shared_ptr<logging::Logger> logger);

    // This and the next three methods return the general IMediaSourceBuilder. In a chain, put
    // video calls such as WithDisplayDimensions first, or keep a reference to the video builder.
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    // An unset device and the null device are different cases: the first makes BuildMediaSource
    // throw, the second builds a source of black frames.
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    // Dropping frames can only lower a rate. With 30 frames captured per second and 15 requested,
    // every other frame goes; requesting 60 from the same capture still gives 30.
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    // Being a set, the argument carries no order of preference among the types, and duplicates
    // collapse.
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    // Throws TavrinException without a source device or display dimensions.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;
    // Required before BuildMediaSource. On a device model with a resolution cap the cap still
    // applies, so 1920 by 1080 is held to 1280 by 720 there.
    IVideoSourceBuilder& WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) override;
    IVideoSourceBuilder& WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) override;
    IVideoSourceBuilder& WithAutoFocusMode(AutoFocusMode autoFocusMode) override;

    // Empty when the device model has no cap, so check it before reading a size. The reference is
    // valid only as long as the builder.
    const boost::optional<pipeline::video::Dimensions>& GetMaximumResolution() const { return maximumResolution_; }

private:
    // The services from here to logger_ are const pointers fixed at construction, so every source
    // this builder makes draws on the same objects.
    const std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator_;
    const std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const std::shared_ptr<DrawingPrimitiveFactory> drawingPrimitiveFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const MediaFrameReaderWorkerFactory> mediaFrameReaderWorkerFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // From here on come the settings that the With methods change. The identifier and the frame
    // rate are not among the values whose absence makes the build throw; if never set, both stay
    // 0.
    pipeline::PayloadIdentifier identifier_{0};
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    uint64_t framesPerSecond_ = 0;
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
    // Optional, so that "never set" can be told from a size that was given; the build needs that
    // difference to throw.
    boost::optional<pipeline::video::Dimensions> displayDimensions_;
    // Rotation and focus start as Automatic, so a caller sets them only to depart from that.
    VideoSourceRotationMode rotationMode_ = VideoSourceRotationMode::Automatic;
    AutoFocusMode autoFocusMode_ = AutoFocusMode::Automatic;
    // Settled in the constructor: the const build cannot change it and no With method does. An
    // empty value means no limit, not a size of zero.
    boost::optional<pipeline::video::Dimensions> maximumResolution_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
