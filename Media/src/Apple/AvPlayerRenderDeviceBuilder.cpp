/*
 * Collects the settings of an AvPlayerRenderDevice through chained calls and creates the device at
 * the end. The setters that take effect only store their argument, so they can come in any order
 * and a later call replaces an earlier value. Requirements are checked at build time: a playlist
 * must be set, along with a ready callback, a native layer or both. The new device gets its own
 * state and a waitable dispatcher over the GUI thread.
 */
#include "Media/Apple/AvPlayerRenderDeviceBuilder.h"

#include "Apple/AvPlayerRenderDevice.h"

#include "Media/RenderDeviceState.h"

#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"

namespace tavrin {
namespace media {
namespace apple {

AvPlayerRenderDeviceBuilder::AvPlayerRenderDeviceBuilder(
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger)
    : eventHandlerFactory_(std::move(eventHandlerFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      observableFactory_(std::move(observableFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<IRenderDevice> AvPlayerRenderDeviceBuilder::BuildRenderDevice() {
    return BuildVideoRenderDevice();
}

video::IVideoRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithNativeRenderLayer(
    const std::shared_ptr<video::NativeRenderLayerReference>& nativeRenderLayer) {
    // The optional counts as set after this call even if the pointer is null; the check in
    // BuildVideoRenderDevice asks only whether a layer was set.
    nativeRenderLayer_ = nativeRenderLayer;
    return *this;
}

video::IVideoRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithNativeRenderLayerReadyCallback(
    const NativeRenderLayerReadyCallback& callback) {
    readyCallback_ = callback;
    return *this;
}

video::IVideoRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithAspectRatioMode(video::AspectRatioMode mode) {
    aspectRatioMode_ = mode;
    return *this;
}

// Accepted so that chains written against the interface keep working; it stores nothing and has no
// effect on the device.
video::IVideoRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithAutoMirroring() {
    return *this;
}

video::IVideoRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithPreferredRenderDeviceType(
    video::VideoRenderDeviceType type) {
    // Only Automatic meets the assertion. Other types are not stored either, so they cannot reach
    // the build.
    TAVRIN_DEBUG_ASSERT(
        type == video::VideoRenderDeviceType::Automatic,
        "WithPreferredRenderDeviceType is not supported. Will ignore preferred video render device type [" << type
                                                                                                           << "]");
    return *this;
}

// Returns the concrete builder, while the video setters return the interface. In a single chain
// this call therefore has to come before them.
AvPlayerRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithPlaylist(const system::Uri& playlist) {
    playlist_ = playlist;
    return *this;
}

AvPlayerRenderDeviceBuilder& AvPlayerRenderDeviceBuilder::WithWidevineServiceCertificate(
    const system::Uri& certificate) {
    TAVRIN_DEBUG_ASSERT(false, "Widevine certificate [" << certificate << "] is not supported on this platform");
    return *this;
}

std::shared_ptr<video::IVideoRenderDevice> AvPlayerRenderDeviceBuilder::BuildVideoRenderDevice() {
    TAVRIN_CHECK(static_cast<bool>(readyCallback_) || nativeRenderLayer_.has_value(),
                 "No render layer or ready callback has been set. Call WithNativeRenderLayerReadyCallback or "
                 "WithNativeRenderLayer first");
    TAVRIN_CHECK(playlist_.has_value(), "No playlist has been set. Call WithPlaylist first");
    // The thread-safe wrapper goes on first because the device expects a WaitableDispatcher around
    // a ThreadsafeDispatcher.
    const auto dispatcher = dispatcherFactory_->CreateWaitableDispatcher(
        dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateGuiThreadDispatcher()));
    // The settings stay in the builder, so a second build gives a separate device with the same
    // values but a new state and dispatcher.
    return AvPlayerRenderDevice::CreateAvPlayerRenderDevice(
        readyCallback_, nativeRenderLayer_, playlist_->GetWellFormedUri().GetText(),
        aspectRatioMode_.value_or(video::AspectRatioMode::Automatic),
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), dispatcher, observableFactory_, logger_);
}

}  // namespace apple
}  // namespace media
}  // namespace tavrin
