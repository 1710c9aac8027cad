#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace media {
class IMediaStreamRenderPipelineFactory;
class IPayloadPipelineObserver;
class IPayloadToNativeFrameConverterStrategy;
class IPlayerRenderDeviceBuilder;
class IRenderDeviceBuilder;
class LatencyMonitorFactory;
class RenderDeviceUtilities;
namespace audio {
class IAudioRenderDeviceBuilder;
}  // namespace audio
namespace video {
class IVideoRenderDeviceBuilder;
class NativeRenderLayerReferenceFactory;
}  // namespace video
}  // namespace media
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace common {
class ObservablePropertyFactory;
}  // namespace common

namespace kovra {

// The shared services that renderers and their factory take of the SDK context and its common and media
// object factories. The context counts one start per renderer when it is given.
struct RendererServices {
    template <typename T>
    using Factory = generic::IFactory<T, meta::TypeList<>>;
    using ObserverPointer = std::shared_ptr<media::IPayloadPipelineObserver>;

    std::shared_ptr<ISdkContext> sdkContext;
    std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
    std::shared_ptr<observable::ObservableFactory> observableFactory;
    std::shared_ptr<const common::ObservablePropertyFactory> observablePropertyFactory;
    std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier;
    std::shared_ptr<os::IAppPermissions> appPermissions;

    std::shared_ptr<const media::RenderDeviceUtilities> renderDeviceUtilities;
    // Makes the dedicated-thread filters in front of the devices of a stream that can be replayed.
    std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory;
    // A new observer of one track's pipeline, and the delegating observer in front of it.
    std::function<ObserverPointer()> createPayloadPipelineObserver;
    std::function<ObserverPointer(const ObserverPointer&)> createDelegatingPayloadPipelineObserver;
    std::shared_ptr<const media::LatencyMonitorFactory> latencyMonitorFactory;
    std::shared_ptr<const Factory<media::IRenderDeviceBuilder>> nullRenderDeviceBuilderFactory;
    std::shared_ptr<const Factory<media::video::IVideoRenderDeviceBuilder>> nullVideoRenderDeviceBuilderFactory;
    std::shared_ptr<const Factory<media::audio::IAudioRenderDeviceBuilder>> audioRenderDeviceBuilderFactory;
    std::shared_ptr<const Factory<media::video::IVideoRenderDeviceBuilder>> videoRenderDeviceBuilderFactory;
    std::shared_ptr<const Factory<media::IPlayerRenderDeviceBuilder>> playerRenderDeviceBuilderFactory;
    std::shared_ptr<const media::video::NativeRenderLayerReferenceFactory> nativeRenderLayerReferenceFactory;
    std::shared_ptr<const Factory<media::IPayloadToNativeFrameConverterStrategy>>
        payloadToNativeFrameConverterStrategyFactory;
    std::shared_ptr<const media::IMediaStreamRenderPipelineFactory> renderPipelineFactory;

    // Everything the context's common and media object factories hold; the render pipelines and the
    // payload-pipeline observers come from the caller, as the media object factory has none yet. The context
    // counts a start per renderer.
    static std::shared_ptr<RendererServices> FromSdkContext(
        const std::shared_ptr<ISdkContext>& sdkContext,
        std::shared_ptr<const media::IMediaStreamRenderPipelineFactory> renderPipelineFactory,
        std::function<ObserverPointer()> createPayloadPipelineObserver,
        std::function<ObserverPointer(const ObserverPointer&)> createDelegatingPayloadPipelineObserver);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
