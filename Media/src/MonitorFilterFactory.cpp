/*
 * Builds a filter that queues payloads for a worker on another thread and gives the caller two
 * state objects to watch, one for new media payloads and one for missing ones. The worker is made
 * by the caller's factory from those same two states, so what it records in them is visible to the
 * caller.
 */
#include "Media/MonitorFilterFactory.h"

#include "Media/IMonitorFilterState.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/PayloadPipelineParameters.h"

#include "Common/System/Checks.h"
#include "Pipeline/Threading/MaxTimeDifferenceBasedBufferSizeManager.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

namespace tavrin {
namespace media {

namespace {

// 5000000 microseconds are 5 seconds. The queue is limited by the time its payloads span, not by
// their number.
constexpr std::chrono::microseconds kMaxQueuedTimeDifference{5000000};

}  // namespace

std::shared_ptr<pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&>>
MonitorFilterFactory::CreateMonitorFilter(const std::shared_ptr<PayloadPipelineParameters>& parameters,
                                          const BufferWorkerFactory& bufferWorkerFactory,
                                          const std::vector<std::string>& tags,
                                          std::shared_ptr<IMonitorFilterState>* newPayloadState,
                                          std::shared_ptr<IMonitorFilterState>* missingPayloadState) const {
    // Both pointers are written through right below, so they are checked first. The parameters are
    // read without a check and must not be null.
    TAVRIN_CHECK(newPayloadState != nullptr && missingPayloadState != nullptr,
                 "Monitor filter needs both state out-pointers");
    *newPayloadState = monitorFilterStateFactory_->CreateNotifyOnNewMediaPayloadState();
    *missingPayloadState = monitorFilterStateFactory_->CreateMonitorFilterState(parameters->playoutDataTimeoutSubject);
    // Has to come after both states are created, because the worker receives them here.
    const auto worker = bufferWorkerFactory(*newPayloadState, *missingPayloadState, logger_);

    auto builder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    builder
        .SetQueueSizeManager(
            std::make_shared<pipeline::threading::MaxTimeDifferenceBasedBufferSizeManager>(kMaxQueuedTimeDifference))
        .SetBufferWorker(worker)
        .SetDroppedPacketLogLevel(logging::LogLevel::Warn);
    // Tags are added one by one before the filter is built; an empty list adds none.
    for (const auto& tag : tags) {
        builder.AddTag(tag);
    }
    return builder.BuildFilter();
}

}  // namespace media
}  // namespace tavrin
