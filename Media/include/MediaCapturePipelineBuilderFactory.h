#pragma once

#include "Media/IPayloadPipelineBuilderFactory.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class IntervalExponentialMovingAverageFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class MonitorFilterFactory;

// Makes the builders of the payload pipelines of local (captured) media.
class MediaCapturePipelineBuilderFactory final : public IPayloadPipelineBuilderFactory {
public:
    MediaCapturePipelineBuilderFactory(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                       const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                       const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                                       const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                       const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                       const std::shared_ptr<MonitorFilterFactory>& monitorFilterFactory,
                                       const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
                                           intervalExponentialMovingAverageFactory,
                                       const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory),
          bufferFactory_(bufferFactory),
          eventHandlerFactory_(eventHandlerFactory),
          payloadFactory_(payloadFactory),
          timeProvider_(timeProvider),
          monitorFilterFactory_(monitorFilterFactory),
          intervalExponentialMovingAverageFactory_(intervalExponentialMovingAverageFactory),
          logger_(logger) {}

    // A new capture pipeline builder with its own payload pipeline and render device factories.
    std::shared_ptr<IPayloadPipelineBuilder> Create(
        const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory) const override;

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<MonitorFilterFactory>& GetMonitorFilterFactory() const { return monitorFilterFactory_; }
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
    GetIntervalExponentialMovingAverageFactory() const {
        return intervalExponentialMovingAverageFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<MonitorFilterFactory> monitorFilterFactory_;
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
