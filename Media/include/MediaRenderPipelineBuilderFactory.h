#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/INativeFrameProcessorFilterFactory.h"
#include "Media/IPayloadPipelineBuilderFactory.h"
#include "Pipeline/MediaType.h"

#include <boost/optional.hpp>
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
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadDurationDetectionStrategyFactory;
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class IGapHandlingStrategyFactory;
class IIntensityDetectionStrategy;
class IMuteStrategy;
class IOverlapHandlingStrategy;
class MonitorFilterFactory;

// Makes the builders of the payload pipelines of received media of one media type.
class MediaRenderPipelineBuilderFactory final : public IPayloadPipelineBuilderFactory {
public:
    MediaRenderPipelineBuilderFactory(
        pipeline::MediaType mediaType, const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const generic::IFactory<IMuteStrategy, meta::TypeList<>>>& muteStrategyFactory,
        const std::shared_ptr<const generic::IFactory<IOverlapHandlingStrategy, meta::TypeList<>>>&
            overlapHandlingStrategyFactory,
        const std::shared_ptr<IGapHandlingStrategyFactory>& gapHandlingStrategyFactory,
        const std::shared_ptr<MonitorFilterFactory>& monitorFilterFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<INativeFrameProcessorFilterFactory>& nativeFrameProcessorFilterFactory,
        const boost::optional<
            std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>&
            intensityDetectionStrategyFactory,
        const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
            intervalExponentialMovingAverageFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
            payloadDurationDetectionStrategyFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : mediaType_(mediaType),
          disposableFactory_(disposableFactory),
          bufferFactory_(bufferFactory),
          eventHandlerFactory_(eventHandlerFactory),
          payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          timeProvider_(timeProvider),
          muteStrategyFactory_(muteStrategyFactory),
          overlapHandlingStrategyFactory_(overlapHandlingStrategyFactory),
          gapHandlingStrategyFactory_(gapHandlingStrategyFactory),
          monitorFilterFactory_(monitorFilterFactory),
          timerFactory_(timerFactory),
          nativeFrameProcessorFilterFactory_(nativeFrameProcessorFilterFactory),
          intensityDetectionStrategyFactory_(intensityDetectionStrategyFactory),
          intervalExponentialMovingAverageFactory_(intervalExponentialMovingAverageFactory),
          observableFactory_(observableFactory),
          payloadDurationDetectionStrategyFactory_(payloadDurationDetectionStrategyFactory),
          logger_(logger) {}

    // A new render pipeline builder with its own payload pipeline and render device factories.
    std::shared_ptr<IPayloadPipelineBuilder> Create(
        const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory) const override;

    pipeline::MediaType GetMediaType() const { return mediaType_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const generic::IFactory<IMuteStrategy, meta::TypeList<>>>& GetMuteStrategyFactory() const {
        return muteStrategyFactory_;
    }
    const std::shared_ptr<const generic::IFactory<IOverlapHandlingStrategy, meta::TypeList<>>>&
    GetOverlapHandlingStrategyFactory() const {
        return overlapHandlingStrategyFactory_;
    }
    const std::shared_ptr<IGapHandlingStrategyFactory>& GetGapHandlingStrategyFactory() const {
        return gapHandlingStrategyFactory_;
    }
    const std::shared_ptr<MonitorFilterFactory>& GetMonitorFilterFactory() const { return monitorFilterFactory_; }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<INativeFrameProcessorFilterFactory>& GetNativeFrameProcessorFilterFactory() const {
        return nativeFrameProcessorFilterFactory_;
    }
    const boost::optional<
        std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>&
    GetIntensityDetectionStrategyFactory() const {
        return intensityDetectionStrategyFactory_;
    }
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
    GetIntervalExponentialMovingAverageFactory() const {
        return intervalExponentialMovingAverageFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory>&
    GetPayloadDurationDetectionStrategyFactory() const {
        return payloadDurationDetectionStrategyFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const pipeline::MediaType mediaType_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const generic::IFactory<IMuteStrategy, meta::TypeList<>>> muteStrategyFactory_;
    const std::shared_ptr<const generic::IFactory<IOverlapHandlingStrategy, meta::TypeList<>>>
        overlapHandlingStrategyFactory_;
    const std::shared_ptr<IGapHandlingStrategyFactory> gapHandlingStrategyFactory_;
    const std::shared_ptr<MonitorFilterFactory> monitorFilterFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<INativeFrameProcessorFilterFactory> nativeFrameProcessorFilterFactory_;
    const boost::optional<std::shared_ptr<const generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>>>
        intensityDetectionStrategyFactory_;
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<pipeline::PayloadDurationDetectionStrategyFactory> payloadDurationDetectionStrategyFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
