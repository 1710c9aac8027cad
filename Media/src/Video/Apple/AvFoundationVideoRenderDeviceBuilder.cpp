/*
 * Collects optional settings and turns them into a video render device that is fed through a
 * payload pipeline. The build prepares a pipeline builder with one colour-space filter, creates
 * the display device around either a given layer or a callback, and hands both to a wrapper, which
 * is what the caller receives. Settings are read only during the build, so a later change doesn't
 * reach a device already returned.
 */
#include "Video/Apple/AvFoundationVideoRenderDeviceBuilder.h"

#include "Video/Apple/AvFoundationVideoRenderDevice.h"

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/RenderDeviceState.h"
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/VideoRenderDeviceWithPipelineWrapper.h"

#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {

// Only moves the shared services into place; no pipeline, dispatcher or device exists until a
// build method runs.
AvFoundationVideoRenderDeviceBuilder::AvFoundationVideoRenderDeviceBuilder(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory,
    std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory,
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
    std::shared_ptr<const AppleVideoRenderDeviceBuilder::ConverterFactory> converterStrategyFactory,
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      payloadFactory_(std::move(payloadFactory)),
      payloadPipelineFactory_(std::move(payloadPipelineFactory)),
      payloadPipelineRenderDeviceFactory_(std::move(payloadPipelineRenderDeviceFactory)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      converterStrategyFactory_(std::move(converterStrategyFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      observableFactory_(std::move(observableFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<IRenderDevice> AvFoundationVideoRenderDeviceBuilder::BuildRenderDevice() {
    return BuildVideoRenderDevice();
}

IVideoRenderDeviceBuilder& AvFoundationVideoRenderDeviceBuilder::WithNativeRenderLayer(
    const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) {
    // Once assigned, the optional is engaged even if the pointer is null, and that alone selects
    // the layer branch in the build.
    nativeRenderLayer_ = nativeRenderLayer;
    return *this;
}

IVideoRenderDeviceBuilder& AvFoundationVideoRenderDeviceBuilder::WithNativeRenderLayerReadyCallback(
    const NativeRenderLayerReadyCallback& callback) {
    // An empty callback is accepted here, because the build swaps it for one that does nothing.
    readyCallback_ = callback;
    return *this;
}

IVideoRenderDeviceBuilder& AvFoundationVideoRenderDeviceBuilder::WithAspectRatioMode(AspectRatioMode mode) {
    // The last call wins. Without one, the device is passed the empty optional, not a default
    // chosen here.
    aspectRatioMode_ = mode;
    return *this;
}

IVideoRenderDeviceBuilder& AvFoundationVideoRenderDeviceBuilder::WithAutoMirroring() {
    autoMirroring_ = true;
    return *this;
}

IVideoRenderDeviceBuilder& AvFoundationVideoRenderDeviceBuilder::WithPreferredRenderDeviceType(
    VideoRenderDeviceType type) {
    // Nothing after this check reads the type, so it has no influence on which device the build
    // creates.
    TAVRIN_DEBUG_ASSERT(
        type == VideoRenderDeviceType::Automatic,
        "WithPreferredRenderDeviceType is not supported. Will ignore preferred video render device type [" << type
                                                                                                           << "]");
    return *this;
}

std::shared_ptr<IVideoRenderDevice> AvFoundationVideoRenderDeviceBuilder::BuildVideoRenderDevice() {
    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // The display device shows NV12, so that is the sole format in the filter's list. The filter
    // has to be on the builder before the wrapper receives it below.
    builder->AddFilter(std::make_shared<ColorSpaceConversionFilter>(
        bufferFactory_, payloadFactory_, logger_,
        std::initializer_list<pipeline::MediaProtocol>{pipeline::MediaProtocol::kNv12}));
    // The device and its wrapper each get a state object of their own, so a change made to one
    // isn't written into the other.
    const auto deviceState = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const auto wrapperState = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const auto converter = converterStrategyFactory_->Create();
    // The nesting order follows the device's Dispatcher type, a waitable dispatcher over a
    // thread-safe one. The innermost runs on the GUI thread, where the display layer has to be
    // handled.
    const auto dispatcher = dispatcherFactory_->CreateWaitableDispatcher(
        dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateGuiThreadDispatcher()));
    std::shared_ptr<AvFoundationVideoRenderDevice> device;
    // A layer takes precedence: if both a layer and a callback were set, the callback isn't passed
    // on.
    if (nativeRenderLayer_) {
        device = AvFoundationVideoRenderDevice::CreateWithRenderLayer(
            aspectRatioMode_, autoMirroring_, *nativeRenderLayer_, converter, bufferFactory_, deviceState,
            applicationStatusChangeNotifier_, dispatcher, observableFactory_, logger_);
    } else {
        // Calling an empty std::function throws std::bad_function_call, so a missing callback
        // becomes a no-op that the device can call without a check.
        const NativeRenderLayerReadyCallback callback = readyCallback_ ? readyCallback_ : [](void*) {};
        device = AvFoundationVideoRenderDevice::CreateWithCallback(
            aspectRatioMode_, autoMirroring_, callback, converter, bufferFactory_, deviceState,
            applicationStatusChangeNotifier_, dispatcher, observableFactory_, logger_);
    }
    return std::make_shared<VideoRenderDeviceWithPipelineWrapper>(wrapperState, device, builder,
                                                                  payloadPipelineRenderDeviceFactory_, logger_);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
