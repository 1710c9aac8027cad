/*
 * Declares a chained builder: the services come in once through the constructor and stay fixed,
 * while the With methods change a few optional settings and return the same builder. Either build
 * method can end the chain, and it uses the settings as they stand at that moment.
 */
#pragma once

#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"

namespace tavrin {
namespace media {
namespace video {
namespace apple {

// Builds the sample-buffer display device behind a payload pipeline that converts every frame to
// NV12; made by AppleVideoRenderDeviceBuilder for one build.
class AvFoundationVideoRenderDeviceBuilder final : public IVideoRenderDeviceBuilder {
public:
    AvFoundationVideoRenderDeviceBuilder(
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory,
        std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory,
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
        std::shared_ptr<const AppleVideoRenderDeviceBuilder::ConverterFactory> converterStrategyFactory,
        std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
        std::shared_ptr<const observable::ObservableFactory> observableFactory,
        std::shared_ptr<logging::Logger> logger);

    // Forwards to BuildVideoRenderDevice and returns its result as the more general interface, so
    // calling both methods makes two devices.
    std::shared_ptr<IRenderDevice> BuildRenderDevice() override;
    // Makes the build use this layer in place of the ready callback, whichever of the two was set
    // first.
    IVideoRenderDeviceBuilder& WithNativeRenderLayer(
        const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) override;
    IVideoRenderDeviceBuilder& WithNativeRenderLayerReadyCallback(
        const NativeRenderLayerReadyCallback& callback) override;
    // Optional; a repeated call replaces the earlier mode.
    IVideoRenderDeviceBuilder& WithAspectRatioMode(AspectRatioMode mode) override;
    // One-way: no method turns mirroring off again on this builder.
    IVideoRenderDeviceBuilder& WithAutoMirroring() override;
    // Stores nothing; any type but Automatic is reported as ignored.
    IVideoRenderDeviceBuilder& WithPreferredRenderDeviceType(VideoRenderDeviceType type) override;
    // Leaves the settings in place, so a second call would build another device with the same
    // layer reference, callback and modes.
    std::shared_ptr<IVideoRenderDevice> BuildVideoRenderDevice() override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    // Used for the two state objects of a build, the device's and the wrapper's.
    const std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    // Asked for a converter in each build; the device keeps the result only if it is the
    // platform's video converter.
    const std::shared_ptr<const AppleVideoRenderDeviceBuilder::ConverterFactory> converterStrategyFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // The optional tells "never set" apart from any pointer that was passed in, null included.
    boost::optional<std::shared_ptr<NativeRenderLayerReference>> nativeRenderLayer_;
    // Empty until set; read only when no layer was given.
    NativeRenderLayerReadyCallback readyCallback_;
    boost::optional<AspectRatioMode> aspectRatioMode_;
    bool autoMirroring_ = false;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
