/*
 * Turns collected settings into a video media source. The With methods store their values, and
 * BuildMediaSource reads them to make either a camera source with its controls or, for a null
 * device, a synthetic black source. Both kinds then go into the same wrapper, together with a
 * pipeline builder holding a frame-rate filter and a color space filter. One frame dropper object
 * links the two halves: the camera's controls reach it through the pair, and the frame-rate filter
 * works with the same instance. A source device and display dimensions have to be set before
 * building.
 */
#include "Media/Video/Apple/AvFoundationVideoSourceBuilder.h"

#include "FrameRateConversionFilter.h"
#include "MediaSourceFacade.h"
#include "MediaSourceStartStopController.h"
#include "Video/Apple/AvFoundationVideoSource.h"
#include "Video/Apple/AvFoundationVideoSourceWithFrameDropper.h"
#include "Video/FrameDropFrameRateConversionStrategy.h"
#include "Video/VideoSourceController.h"

#include "Media/ISourceDeviceInfo.h"
#include "Media/MediaSourceWithPayloadPipelineBuilder.h"
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/RgbColor.h"
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"
#include "Media/Video/SyntheticVideoSourceBuilder.h"
#include "Pipeline/SourceDeviceType.h"

#include "Common/Environment/Apple/AppleDeviceInfoParser.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <exception>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

namespace {

using Controller = VideoSourceController<AvFoundationVideoSourceWithFrameDropper>;
using OrientationObservable = observable::IObservable<os::event::Orientation, std::exception>;

// Feeds an orientation observable to the controller while it lives.
template <typename Handler>
std::unique_ptr<disposable::IDisposable> SubscribeOrientation(const std::shared_ptr<OrientationObservable>& observable,
                                                              const std::weak_ptr<Controller>& weakController,
                                                              Handler handler) {
    // Without an observable there is nothing to subscribe to, and the caller gets null in place of
    // a subscription.
    if (!observable) {
        return nullptr;
    }
    // The caller hands the returned subscription to the controller to keep, so the callback
    // captures the controller weakly; a strong capture would let controller and subscription hold
    // each other alive.
    return observable->Subscribe(OrientationObservable::SubscriberType(
        [weakController, handler](const os::event::Orientation& orientation) {
            // The lock keeps the controller alive for the length of the call; once it has gone,
            // further orientations are dropped.
            if (const auto controller = weakController.lock()) {
                ((*controller).*handler)(orientation);
            }
        },
        [] {},
        [](const std::exception& error) {
            TAVRIN_DEBUG_ASSERT(false, "Ignorning observable error [" << error.what() << "]");
        }));
}

}  // namespace

// The device info provider is consulted here and not stored, so the resolution limit is settled
// once for all later builds. The body logs through logger_ because the logger parameter has
// already been moved from.
AvFoundationVideoSourceBuilder::AvFoundationVideoSourceBuilder(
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
    std::shared_ptr<logging::Logger> logger)
    : sourceDeviceEnumerator_(std::move(sourceDeviceEnumerator)),
      deviceIdCompositionStrategy_(std::move(deviceIdCompositionStrategy)),
      drawingPrimitiveFactory_(std::move(drawingPrimitiveFactory)),
      bufferFactory_(std::move(bufferFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      payloadFactory_(std::move(payloadFactory)),
      payloadPipelineFactory_(std::move(payloadPipelineFactory)),
      payloadPipelineRenderDeviceFactory_(std::move(payloadPipelineRenderDeviceFactory)),
      timeProvider_(std::move(timeProvider)),
      mediaFrameReaderWorkerFactory_(std::move(mediaFrameReaderWorkerFactory)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      logger_(std::move(logger)) {
    // Without a provider maximumResolution_ stays unset, and BuildMediaSource then passes the
    // display dimensions on unchanged.
    if (!deviceInfoProvider) {
        return;
    }
    const auto& deviceInfo = deviceInfoProvider->GetDeviceInfo();
    if (!environment::apple::AppleDeviceInfoParser::GetExtendedDeviceInfo(deviceInfo).isH264BaselineLevel42Supported) {
        TAVRIN_LOG(logger_, Info) << "Device model [" << deviceInfo.GetModel()
                                  << "] does not support H264 Baseline Profile with Level 4.2. Will constrain video "
                                     "to 720p.";
        maximumResolution_ = pipeline::video::Dimensions{1280, 720};
    }
}

// The return type is the general builder interface, so a chain that passes through this method
// continues on IMediaSourceBuilder, not on IVideoSourceBuilder.
IMediaSourceBuilder& AvFoundationVideoSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& AvFoundationVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    // Null is accepted here and rejected later, when BuildMediaSource checks it.
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& AvFoundationVideoSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    // The rate goes to two places in a build: the frame dropper, and the source that produces the
    // frames.
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& AvFoundationVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    // Replaces the earlier set instead of adding to it. The color space filter receives it, and so
    // does the synthetic source.
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IVideoSourceBuilder& AvFoundationVideoSourceBuilder::WithDisplayDimensions(
    const pipeline::video::Dimensions& dimensions) {
    // Sets the requested size; a build may still lower it to maximumResolution_.
    displayDimensions_ = dimensions;
    return *this;
}

IVideoSourceBuilder& AvFoundationVideoSourceBuilder::WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) {
    // Reaches the camera source alone; a synthetic source is built without it.
    rotationMode_ = rotationMode;
    return *this;
}

IVideoSourceBuilder& AvFoundationVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode autoFocusMode) {
    // Like the rotation mode, this has no effect when the source device is the null device.
    autoFocusMode_ = autoFocusMode;
    return *this;
}

// Changes nothing in the builder, so it can be called again: each call makes a new source, frame
// dropper and pipeline builder from the current settings, sharing the injected factories.
std::shared_ptr<IMediaSource> AvFoundationVideoSourceBuilder::BuildMediaSource() const {
    TAVRIN_CHECK(sourceDevice_ != nullptr,
                 "AvFoundationVideoSourceBuilder needs a source device: call WithSourceDevice");
    TAVRIN_CHECK(displayDimensions_.has_value(),
                 "AvFoundationVideoSourceBuilder needs display dimensions: call WithDisplayDimensions");

    // Made before the branch because the frame-rate filter needs it for both kinds of source,
    // while the camera branch also puts it into the pair.
    const auto frameDropper = std::make_shared<FrameDropFrameRateConversionStrategy>(payloadFactory_, framesPerSecond_);

    pipeline::video::Dimensions dimensions = *displayDimensions_;
    // One side over the limit is enough to switch to the limit as a whole. With a limit of
    // 1280x720, a request for 1920x1080 becomes 1280x720, and 640x480 stays as it is.
    if (maximumResolution_ &&
        (maximumResolution_->width < dimensions.width || maximumResolution_->height < dimensions.height)) {
        dimensions = *maximumResolution_;
        TAVRIN_LOG(logger_, Info) << "Constraining resolution to [" << dimensions.width << "]x[" << dimensions.height
                                  << "]";
    }

    std::shared_ptr<IMediaSource> inner;
    // The null device has no camera behind it, so black frames stand in, carrying the same
    // identifier, size and rate. This branch sets up no controller and no orientation
    // subscriptions.
    if (sourceDevice_->GetDeviceType() == pipeline::SourceDeviceType::kNull) {
        const auto black = std::make_shared<SingleColorVideoPayloadProviderFactory>(
            RgbColor::kBlack, drawingPrimitiveFactory_, payloadFactory_, bufferFactory_, timeProvider_);
        SyntheticVideoSourceBuilder synthetic(bufferFactory_, payloadFactory_, black, mediaFrameReaderWorkerFactory_);
        synthetic.WithDisplayDimensions(dimensions);
        synthetic.WithMediaSourceIdentifier(identifier_);
        synthetic.WithSourceDevice(sourceDevice_);
        synthetic.WithFramesPerSecond(framesPerSecond_);
        synthetic.WithAcceptableOutputSampleTypes(acceptableOutputSampleTypes_);
        inner = synthetic.BuildMediaSource();
    } else {
        // Built from the inside out: the GUI thread dispatcher, made thread-safe, then made
        // waitable. The camera source receives the outermost one.
        const auto mainQueue = dispatcherFactory_->CreateWaitableDispatcher(
            dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateGuiThreadDispatcher()));
        const auto camera = std::make_shared<AvFoundationVideoSource>(
            sourceDevice_, deviceIdCompositionStrategy_, identifier_, bufferFactory_, payloadFactory_, timeProvider_,
            mainQueue, dimensions, framesPerSecond_, rotationMode_, autoFocusMode_, logger_);
        // The start/stop controller, the controller and the facade all share this one pair, so
        // they act on the same camera and the same dropper.
        const auto pair = std::make_shared<AvFoundationVideoSourceWithFrameDropper>(
            AvFoundationVideoSourceWithFrameDropper{camera, frameDropper});
        const auto startStopController =
            std::make_shared<MediaSourceStartStopController<AvFoundationVideoSourceWithFrameDropper>>(pair);
        const auto controller = std::make_shared<Controller>(pair, startStopController, sourceDeviceEnumerator_,
                                                             applicationStatusChangeNotifier_, logger_);
        // The notifier is optional; without it the controller is still built, but no orientation
        // is fed to it from here.
        if (applicationStatusChangeNotifier_) {
            // The interface orientation first, so that the replayed device orientation finds it.
            controller->KeepSubscription(
                SubscribeOrientation(applicationStatusChangeNotifier_->GetObservableUiOrientation(), controller,
                                     &Controller::OnUiOrientationChanged));
            controller->KeepSubscription(
                SubscribeOrientation(applicationStatusChangeNotifier_->GetObservableDeviceOrientation(), controller,
                                     &Controller::OnDeviceOrientationChanged));
        }
        // The facade joins the pair and its controller behind IMediaSource, so the code below
        // treats camera and synthetic sources alike.
        inner =
            std::make_shared<MediaSourceFacade<AvFoundationVideoSourceWithFrameDropper, Controller>>(pair, controller);
    }

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // This is the dropper that the camera pair holds, so a change made to it through the pair also
    // applies to this filter.
    builder->AddFilter(std::make_shared<FrameRateConversionFilter>(frameDropper));
    builder->AddFilter(std::make_shared<ColorSpaceConversionFilter>(bufferFactory_, payloadFactory_, logger_,
                                                                    acceptableOutputSampleTypes_));
    // The pipeline builder is passed on unbuilt, along with the render device factory; no pipeline
    // is created in this method.
    return std::make_shared<MediaSourceWithPayloadPipelineBuilder>(eventHandlerFactory_, inner, builder,
                                                                   payloadPipelineRenderDeviceFactory_, logger_);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
