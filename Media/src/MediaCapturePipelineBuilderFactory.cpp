/*
 * Creates capture pipeline builders. Each call makes its own payload pipeline factory and render
 * device factory, while the remaining dependencies are members shared by all builders from this
 * factory.
 */
#include "Media/MediaCapturePipelineBuilderFactory.h"

#include "Media/MediaCapturePipelineBuilder.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"

#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace media {

std::shared_ptr<IPayloadPipelineBuilder> MediaCapturePipelineBuilderFactory::Create(
    const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory) const {
    auto payloadPipelineFactory =
        std::make_shared<pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_);
    auto renderDeviceFactory = std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_);
    // Has to be a shared_ptr: the builder calls shared_from_this when it builds, which fails for
    // an object without a shared owner.
    return std::make_shared<MediaCapturePipelineBuilder>(pipelineFiltersFactory, disposableFactory_, bufferFactory_,
                                                         eventHandlerFactory_, payloadFactory_, payloadPipelineFactory,
                                                         renderDeviceFactory, timeProvider_, monitorFilterFactory_,
                                                         intervalExponentialMovingAverageFactory_, logger_);
}

}  // namespace media
}  // namespace tavrin
