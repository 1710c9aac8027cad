#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class PayloadDurationDetectionStrategyFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace media {
class ISynchronizationServiceBuilder;
namespace stream {
namespace switching {
namespace groups {

// Keeps the input streams of switching groups. It hands out references to itself, so it lives under
// shared ownership.
class SwitchingGroupInputStreamRegistry final : public std::enable_shared_from_this<SwitchingGroupInputStreamRegistry> {
public:
    SwitchingGroupInputStreamRegistry(
        const std::shared_ptr<generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>&
            synchronizationServiceBuilderFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
            payloadDurationDetectionStrategyFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : synchronizationServiceBuilderFactory_(synchronizationServiceBuilderFactory),
          eventHandlerFactory_(eventHandlerFactory),
          observableFactory_(observableFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadFactory_(payloadFactory),
          payloadDurationDetectionStrategyFactory_(payloadDurationDetectionStrategyFactory),
          logger_(logger) {}

    const std::shared_ptr<generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>&
    GetSynchronizationServiceBuilderFactory() const {
        return synchronizationServiceBuilderFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
    GetPayloadDurationDetectionStrategyFactory() const {
        return payloadDurationDetectionStrategyFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>
        synchronizationServiceBuilderFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
