/*
 * Gathers the services that renderers need into one flat struct, so that they read plain members
 * and need not know which object factory of the context holds what. Most members come from the
 * context; the pipeline factory and the two observer functions come from the caller.
 */
#include "Api/Kovra/RendererServices.h"

#include "Api/Kovra/ISdkContext.h"

#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

std::shared_ptr<RendererServices> RendererServices::FromSdkContext(
    const std::shared_ptr<ISdkContext>& sdkContext,
    std::shared_ptr<const media::IMediaStreamRenderPipelineFactory> renderPipelineFactory,
    std::function<ObserverPointer()> createPayloadPipelineObserver,
    std::function<ObserverPointer(const ObserverPointer&)> createDelegatingPayloadPipelineObserver) {
    // Both pointers are dereferenced without a test, so the context must have its object factories
    // ready before this call.
    const auto& common = *sdkContext->GetCommonObjectFactory();
    const auto& media = *sdkContext->GetMediaObjectFactory();
    auto services = std::make_shared<RendererServices>();
    // Shares ownership: the context lives at least as long as these services. A context that
    // stored them in turn would form a cycle and never be freed.
    services->sdkContext = sdkContext;
    services->dispatcherFactory = sdkContext->GetDispatcherFactory();
    services->disposableFactory = sdkContext->GetDisposableFactory();
    services->observableFactory = sdkContext->GetObservableFactory();
    services->observablePropertyFactory = sdkContext->GetObservablePropertyFactory();
    services->applicationStatusChangeNotifier = common.applicationStatusChangeNotifier_;
    services->appPermissions = common.appPermissions_;
    services->renderDeviceUtilities = sdkContext->GetRenderDeviceUtilities();
    services->producerConsumerThreadFilterBuilderFactory =
        sdkContext->GetPipelineObjectFactory()->producerConsumerThreadFilterBuilderFactory_;
    // An empty function is accepted here and throws std::bad_function_call only when it is first
    // called.
    services->createPayloadPipelineObserver = std::move(createPayloadPipelineObserver);
    services->createDelegatingPayloadPipelineObserver = std::move(createDelegatingPayloadPipelineObserver);
    services->latencyMonitorFactory = media.latencyMonitorFactory_;
    // The general device builder factory fills the null-device member; only the video one has
    // "null" in its source name.
    services->nullRenderDeviceBuilderFactory = media.renderDeviceBuilderFactory_;
    services->nullVideoRenderDeviceBuilderFactory = media.nullVideoRenderDeviceBuilderFactory_;
    services->audioRenderDeviceBuilderFactory = media.audioRenderDeviceBuilderFactory_;
    services->videoRenderDeviceBuilderFactory = media.videoRenderDeviceBuilderFactory_;
    services->playerRenderDeviceBuilderFactory = media.playerRenderDeviceBuilderFactory_;
    services->nativeRenderLayerReferenceFactory = media.nativeRenderLayerReferenceFactory_;
    services->payloadToNativeFrameConverterStrategyFactory = media.videoPayloadToNativeFrameConverterStrategyFactory_;
    services->renderPipelineFactory = std::move(renderPipelineFactory);
    // Returned as non-const, while the renderers hold it as const, so any replacement of a member
    // belongs before it is handed on.
    return services;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
