/*
 * Creates render pipeline builders from the factory's own collaborators and the filters factory
 * passed by the caller. Each builder gets a new pipeline factory and a new render device factory,
 * while the remaining collaborators are shared between builders.
 */
#include "Media/MediaRenderPipelineBuilderFactory.h"

#include "Media/MediaRenderPipelineBuilder.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"

#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace media {

std::shared_ptr<IPayloadPipelineBuilder> MediaRenderPipelineBuilderFactory::Create(
    const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory) const {
    auto payloadPipelineFactory =
        std::make_shared<pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_);
    auto renderDeviceFactory = std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_);
    // The builder must be created as a shared_ptr, since its build calls shared_from_this. Its
    // constructor takes the arguments by position, so this list has to follow the same order.
    return std::make_shared<MediaRenderPipelineBuilder>(
        mediaType_, pipelineFiltersFactory, disposableFactory_, bufferFactory_, eventHandlerFactory_, payloadFactory_,
        controlPacketFactory_, payloadPipelineFactory, renderDeviceFactory, producerConsumerThreadFilterBuilderFactory_,
        timeProvider_, muteStrategyFactory_, overlapHandlingStrategyFactory_, gapHandlingStrategyFactory_,
        monitorFilterFactory_, timerFactory_, nativeFrameProcessorFilterFactory_, intensityDetectionStrategyFactory_,
        intervalExponentialMovingAverageFactory_, observableFactory_, payloadDurationDetectionStrategyFactory_,
        logger_);
}

}  // namespace media
}  // namespace tavrin
