/*
 * Gathers the optional settings for a video render device and combines them with the services
 * given at construction when a build is asked for. The With methods can be chained in any order,
 * but must come before the build they are meant to affect. Settings stay in the builder
 * afterwards, so a later build starts from the same ones. No lock guards them, so configure and
 * build on one thread or synchronize outside.
 */
#pragma once

#include "Media/Video/IVideoRenderDeviceBuilder.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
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
class IPayloadToNativeFrameConverterStrategy;
class PayloadPipelineRenderDeviceFactory;
namespace video {
namespace apple {

// The platform's video render device builder: a sample-buffer display device behind a conversion to
// NV12, or the OpenGL ES 3 device when preferred on a system from 11.0 on; on the application's layer
// or on one handed to the ready callback. Every build makes all its objects anew.
class AppleVideoRenderDeviceBuilder final : public IVideoRenderDeviceBuilder {
public:
    using ConverterFactory = generic::IFactory<IPayloadToNativeFrameConverterStrategy, meta::TypeList<>>;

    // Takes the pointers by value so that they can be moved into the members. Those are const, so
    // the services cannot be exchanged later; only the settings can change.
    AppleVideoRenderDeviceBuilder(
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory,
        std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory,
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
        std::shared_ptr<const ConverterFactory> converterStrategyFactory,
        std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
        std::shared_ptr<const observable::ObservableFactory> observableFactory,
        std::shared_ptr<logging::Logger> logger);

    // The entry point for callers that know only IRenderDevice. Return types wrapped in shared_ptr
    // cannot be covariant, so BuildVideoRenderDevice has to be a method of its own.
    std::shared_ptr<IRenderDevice> BuildRenderDevice() override;
    IVideoRenderDeviceBuilder& WithNativeRenderLayer(
        const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) override;
    IVideoRenderDeviceBuilder& WithNativeRenderLayerReadyCallback(
        const NativeRenderLayerReadyCallback& callback) override;
    IVideoRenderDeviceBuilder& WithAspectRatioMode(AspectRatioMode mode) override;
    // Takes no argument and has no opposite here: once switched on, mirroring stays on for this
    // builder, and a device without it needs another builder.
    IVideoRenderDeviceBuilder& WithAutoMirroring() override;
    // A preference, not a demand: asking for OpenGL ES 3 on a 10.3 system still gives the
    // sample-buffer display device, because that type needs 11.0 or later.
    IVideoRenderDeviceBuilder& WithPreferredRenderDeviceType(VideoRenderDeviceType type) override;
    std::shared_ptr<IVideoRenderDevice> BuildVideoRenderDevice() override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    // A factory rather than one converter, so that each build can have a converter of its own
    // instead of sharing one between devices. The empty type list means that creating one takes no
    // arguments.
    const std::shared_ptr<const ConverterFactory> converterStrategyFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // The optional separates a layer that was never set from one that was set, even to a null
    // pointer; test the optional before the pointer inside it.
    boost::optional<std::shared_ptr<NativeRenderLayerReference>> nativeRenderLayer_;
    NativeRenderLayerReadyCallback readyCallback_;
    boost::optional<AspectRatioMode> aspectRatioMode_;
    bool autoMirroring_ = false;
    // Empty until a type is asked for, which keeps "no preference" apart from every enumerator.
    // aspectRatioMode_ works the same way.
    boost::optional<VideoRenderDeviceType> preferredRenderDeviceType_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
