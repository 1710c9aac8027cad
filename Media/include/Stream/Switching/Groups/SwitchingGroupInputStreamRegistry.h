#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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
namespace webrtc {
class ISwitchingStreamStrategy;
}  // namespace webrtc
namespace media {
class ISynchronizationServiceBuilder;
namespace stream {
namespace switching {
namespace groups {
class ISwitchingGroupInputStreamStrategy;
class ISwitchingGroupsMediaStream;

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

    // The strategy as an input of the switching groups media stream of the id: a new one without an
    // id, else the one the id names while it has inputs.
    std::shared_ptr<ISwitchingGroupInputStreamStrategy> Register(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& strategy,
        const boost::optional<std::string>& mediaStreamId);

private:
    std::shared_ptr<ISwitchingGroupsMediaStream> CreateMediaStream(const boost::optional<std::string>& id);

    const std::shared_ptr<generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>
        synchronizationServiceBuilderFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<ISwitchingGroupsMediaStream>> mediaStreams_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
