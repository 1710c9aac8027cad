#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/Payload.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
namespace threading {
class IBufferWorker;
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class IMonitorFilterState;
class MonitorFilterStateFactory;
class PayloadPipelineParameters;

// Makes the monitor filters that pipelines insert on a producer-consumer thread filter.
class MonitorFilterFactory final {
public:
    MonitorFilterFactory(const std::shared_ptr<MonitorFilterStateFactory>& monitorFilterStateFactory,
                         const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                             producerConsumerThreadFilterBuilderFactory,
                         const std::shared_ptr<logging::Logger>& logger)
        : monitorFilterStateFactory_(monitorFilterStateFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          logger_(logger) {}

    // Takes the new-payload state, the missing-payload state and the logger.
    using BufferWorkerFactory = std::function<std::shared_ptr<pipeline::threading::IBufferWorker>(
        const std::shared_ptr<IMonitorFilterState>&, const std::shared_ptr<IMonitorFilterState>&,
        const std::shared_ptr<logging::Logger>&)>;

    // A thread filter that passes every payload on and watches it with a new-payload and a
    // missing-payload state, whose wait is the parameters' data time-out. Both out-pointers are required.
    std::shared_ptr<pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&>> CreateMonitorFilter(
        const std::shared_ptr<PayloadPipelineParameters>& parameters, const BufferWorkerFactory& bufferWorkerFactory,
        const std::vector<std::string>& tags, std::shared_ptr<IMonitorFilterState>* newPayloadState,
        std::shared_ptr<IMonitorFilterState>* missingPayloadState) const;

    const std::shared_ptr<MonitorFilterStateFactory>& GetMonitorFilterStateFactory() const {
        return monitorFilterStateFactory_;
    }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<MonitorFilterStateFactory> monitorFilterStateFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
