#include "Media/UriSourceJitterBuffer.h"

#include "JitterBufferFilter.h"

#include "Pipeline/DynamicSinkFilter.h"
#include "Pipeline/PayloadPipelineFilter.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"

#include <vector>

namespace tavrin {
namespace media {

std::shared_ptr<pipeline::ISharedPayloadFilter> UriSourceJitterBuffer::Create(
    std::chrono::milliseconds duration, const std::string& tag,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>& threads,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& pipelineFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto builder = threads->CreateBuilder();
    builder
        .SetQueueSizeManager(std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(
            std::chrono::duration_cast<std::chrono::microseconds>(duration)))
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .SetDroppedPacketLogLevel(logging::LogLevel::Info)
        .AddTag(tag);
    const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> filters = {
        builder.BuildFilter(), std::make_shared<JitterBufferFilter>(timeProvider, logger)};
    return std::make_shared<pipeline::PayloadPipelineFilter>(filters, pipelineFactory,
                                                             std::make_shared<pipeline::DynamicSinkFilter>());
}

}  // namespace media
}  // namespace tavrin
