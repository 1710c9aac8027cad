#pragma once

#include "Media/IPlayerRenderDeviceBuilder.h"
#include "Media/Video/IVideoRenderDeviceBuilder.h"

#include "Common/System/Uri.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
namespace apple {

// Builds the player render device from a playlist and a layer or ready callback; the settings the
// player cannot honour are reported and ignored. Every build makes a new device with its own state.
class AvPlayerRenderDeviceBuilder final : public video::IVideoRenderDeviceBuilder, public IPlayerRenderDeviceBuilder {
public:
    AvPlayerRenderDeviceBuilder(std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
                                std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
                                std::shared_ptr<const observable::ObservableFactory> observableFactory,
                                std::shared_ptr<logging::Logger> logger);

    std::shared_ptr<IRenderDevice> BuildRenderDevice() override;
    video::IVideoRenderDeviceBuilder& WithNativeRenderLayer(
        const std::shared_ptr<video::NativeRenderLayerReference>& nativeRenderLayer) override;
    video::IVideoRenderDeviceBuilder& WithNativeRenderLayerReadyCallback(
        const NativeRenderLayerReadyCallback& callback) override;
    video::IVideoRenderDeviceBuilder& WithAspectRatioMode(video::AspectRatioMode mode) override;
    video::IVideoRenderDeviceBuilder& WithAutoMirroring() override;
    video::IVideoRenderDeviceBuilder& WithPreferredRenderDeviceType(video::VideoRenderDeviceType type) override;
    AvPlayerRenderDeviceBuilder& WithPlaylist(const system::Uri& playlist) override;
    AvPlayerRenderDeviceBuilder& WithWidevineServiceCertificate(const system::Uri& certificate) override;
    // Throws TavrinException without a layer or callback, or without a playlist.
    std::shared_ptr<video::IVideoRenderDevice> BuildVideoRenderDevice() override;

private:
    const std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<std::shared_ptr<video::NativeRenderLayerReference>> nativeRenderLayer_;
    NativeRenderLayerReadyCallback readyCallback_;
    boost::optional<system::Uri> playlist_;
    boost::optional<video::AspectRatioMode> aspectRatioMode_;
};

}  // namespace apple
}  // namespace media
}  // namespace tavrin
