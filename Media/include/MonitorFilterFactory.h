#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class MonitorFilterStateFactory;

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
