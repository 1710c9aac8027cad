/*
 * Collects options for an EAGL video render device and assembles it on request. The With methods
 * store a choice and return the builder for chaining; nothing is created until
 * BuildVideoRenderDevice, to which BuildRenderDevice forwards. Building leaves the stored options
 * in place, so a second build reuses them, and a stored render layer takes precedence over a ready
 * callback.
 */
#include "Video/Apple/EaglGles3VideoRenderDeviceBuilder.h"

#include "Video/Apple/EaglGles3VideoRenderDevice.h"

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/RenderDeviceState.h"

#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Media/Video/IVideoRenderDevice.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {

// converterStrategyFactory and dispatcherFactory are dereferenced unconditionally during a build,
// so they must not be null.
EaglGles3VideoRenderDeviceBuilder::EaglGles3VideoRenderDeviceBuilder(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory,
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
    std::shared_ptr<const AppleVideoRenderDeviceBuilder::ConverterFactory> converterStrategyFactory,
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      payloadFactory_(std::move(payloadFactory)),
      payloadPipelineFactory_(std::move(payloadPipelineFactory)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      converterStrategyFactory_(std::move(converterStrategyFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      observableFactory_(std::move(observableFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<IRenderDevice> EaglGles3VideoRenderDeviceBuilder::BuildRenderDevice() {
    return BuildVideoRenderDevice();
}

IVideoRenderDeviceBuilder& EaglGles3VideoRenderDeviceBuilder::WithNativeRenderLayer(
    const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) {
    // The build tests whether a layer was set, not whether the pointer is non-null, so passing
    // null here still selects the render-layer path.
    nativeRenderLayer_ = nativeRenderLayer;
    return *this;
}

IVideoRenderDeviceBuilder& EaglGles3VideoRenderDeviceBuilder::WithNativeRenderLayerReadyCallback(
    const NativeRenderLayerReadyCallback& callback) {
    // Has no effect on a build for which a render layer is also set, whatever the order of the two
    // calls.
    readyCallback_ = callback;
    return *this;
}

IVideoRenderDeviceBuilder& EaglGles3VideoRenderDeviceBuilder::WithAspectRatioMode(AspectRatioMode mode) {
    // The device keeps its mode in a const member, so a change here reaches later builds but not
    // devices already built.
    aspectRatioMode_ = mode;
    return *this;
}

IVideoRenderDeviceBuilder& EaglGles3VideoRenderDeviceBuilder::WithAutoMirroring() {
    // One-way: no method of this builder sets it back to false, so later builds from the same
    // builder mirror as well.
    autoMirroring_ = true;
    return *this;
}

IVideoRenderDeviceBuilder& EaglGles3VideoRenderDeviceBuilder::WithPreferredRenderDeviceType(
    VideoRenderDeviceType type) {
    // The type is checked but never stored, so the device that gets built is the same whatever is
    // passed.
    TAVRIN_DEBUG_ASSERT(
        type == VideoRenderDeviceType::Automatic,
        "WithPreferredRenderDeviceType is not supported. Will ignore preferred video render device type [" << type
                                                                                                           << "]");
    return *this;
}

std::shared_ptr<IVideoRenderDevice> EaglGles3VideoRenderDeviceBuilder::BuildVideoRenderDevice() {
    // Created inside the build so that two devices from one builder do not share a state object.
    const auto state = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const auto converter = converterStrategyFactory_->Create();
    // Wrapped from the inside out: the GUI-thread dispatcher puts GL work on the main queue,
    // EnsureThreadSafety adapts it for use from several threads, and the waitable layer gives the
    // type the device's Dispatcher alias requires.
    const auto dispatcher = dispatcherFactory_->CreateWaitableDispatcher(
        dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateGuiThreadDispatcher()));
    if (nativeRenderLayer_) {
        return EaglGles3VideoRenderDevice::CreateEaglGles3VideoRenderDeviceWithRenderLayer(
            aspectRatioMode_, autoMirroring_, *nativeRenderLayer_, converter, bufferFactory_, state,
            applicationStatusChangeNotifier_, dispatcher, observableFactory_, logger_);
    }
    // An unset callback is replaced by one that does nothing, because calling an empty
    // std::function throws std::bad_function_call.
    const NativeRenderLayerReadyCallback callback = readyCallback_ ? readyCallback_ : [](void*) {};
    return EaglGles3VideoRenderDevice::CreateEaglGles3VideoRenderDeviceWithCallback(
        aspectRatioMode_, autoMirroring_, callback, converter, bufferFactory_, state, applicationStatusChangeNotifier_,
        dispatcher, observableFactory_, logger_);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
