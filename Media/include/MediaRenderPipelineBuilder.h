#pragma once

#include "Media/IPayloadPipelineBuilder.h"
#include "Media/RenderPipelineDecodeMode.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <boost/optional.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class DisposableList;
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
class INativeFrameProcessorFilterFactory;
class IOverlapHandlingStrategy;
class IPipelineFiltersFactory;
class IRenderDevice;
class MonitorFilterFactory;
class PayloadPipelineRenderDeviceFactory;
class StallDetectingFilter;

// Collects the services, ends and switches of the render pipeline of one received audio or video
// stream. Always owned by a shared pointer: the pipeline it builds keeps the builder alive.
class MediaRenderPipelineBuilder final : public IPayloadPipelineBuilder,
                                         public std::enable_shared_from_this<MediaRenderPipelineBuilder> {
public:
    using MuteStrategyFactory = generic::IFactory<IMuteStrategy, meta::TypeList<>>;
    using OverlapHandlingStrategyFactory = generic::IFactory<IOverlapHandlingStrategy, meta::TypeList<>>;
    using IntensityDetectionStrategyFactory = generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>;

    MediaRenderPipelineBuilder(
        pipeline::MediaType mediaType, const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const MuteStrategyFactory>& muteStrategyFactory,
        const std::shared_ptr<const OverlapHandlingStrategyFactory>& overlapHandlingStrategyFactory,
        const std::shared_ptr<IGapHandlingStrategyFactory>& gapHandlingStrategyFactory,
        const std::shared_ptr<MonitorFilterFactory>& monitorFilterFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<INativeFrameProcessorFilterFactory>& nativeFrameProcessorFilterFactory,
        const boost::optional<std::shared_ptr<const IntensityDetectionStrategyFactory>>&
            intensityDetectionStrategyFactory,
        const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
            intervalExponentialMovingAverageFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const pipeline::PayloadDurationDetectionStrategyFactory>&
            payloadDurationDetectionStrategyFactory,
        const std::shared_ptr<logging::Logger>& logger);

    MediaRenderPipelineBuilder& WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) override;
    MediaRenderPipelineBuilder& WithOutputMediaProtocols(
        const std::unordered_set<pipeline::MediaProtocol>& protocols) override;
    MediaRenderPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override;
    MediaRenderPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override;
    MediaRenderPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override;
    MediaRenderPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override;
    MediaRenderPipelineBuilder& WithPipelineObserver(
        const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) override;
    MediaRenderPipelineBuilder& WithSynchronizationService(
        const std::shared_ptr<ISynchronizationService>& synchronizationService) override;
    MediaRenderPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) override;
    MediaRenderPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) override;
    // The render pipeline always runs its buffer workers on their own threads: reported, ignored.
    MediaRenderPipelineBuilder& WithoutDispatcher() override;
    MediaRenderPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& queueSize) override;
    MediaRenderPipelineBuilder& WithoutLateOrEarlyPacketDropping() override;
    MediaRenderPipelineBuilder& WithoutOverlapOrGapHandling() override;
    MediaRenderPipelineBuilder& WithPreAndPostRollProcessing() override;

    // The running render path from the point where payloads enter to the sink, wrapped into a render device to
    // which the source is attached. Disposing the result ends its subscriptions and detaches the source; the
    // chain lives until then. Fails with TavrinException without parameters.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override;

    // Builds the decoding stage for a payload's protocol: the codec filters that turn it into one of the
    // output protocols, or none when frames are not decoded, ending in the given sink.
    using DecoderFilterCreator = std::function<std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>>(
        pipeline::MediaProtocol, const pipeline::SharedPayloadSinkHandler&)>;
    DecoderFilterCreator CreateDecoderFilterCreator() const;

    // The stage that hands frames to the observer's native frame listeners, none without an observer; its
    // registration goes to the front of the disposables.
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> CreateNativeFrameProcessorFilters(
        disposable::DisposableList* disposables) const;

    // The queue limit of the native frame stage for a playout delay: 110 per cent, at least 200 ms.
    static std::chrono::microseconds ComputeNativeFrameQueueDuration(std::chrono::microseconds playoutDelay);

    // One stall event when playback stalls and one resumption event when it no longer does, until disposed.
    std::unique_ptr<disposable::IDisposable> ReportStallStateToTelemetry(
        const std::shared_ptr<const StallDetectingFilter>& stallDetectingFilter,
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) const;

    // Tells the notifier once of the first payload of the builder's media type; every payload passes.
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFirstFrameReceivedDetector() const;

    // The drop conditions around the decoder when pre- and post-roll payloads are processed.
    static bool IsPostRoll(const std::shared_ptr<pipeline::Payload>& payload);
    static bool IsPreOrPostRoll(const std::shared_ptr<pipeline::Payload>& payload);

    // Ends the source's attachment; the device is held until then.
    void OnPipelineReleased(std::shared_ptr<IMediaSource> source, std::shared_ptr<IRenderDevice> renderDevice) const;

    pipeline::MediaType GetMediaType() const { return mediaType_; }
    const std::shared_ptr<IPipelineFiltersFactory>& GetPipelineFiltersFactory() const {
        return pipelineFiltersFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& GetRenderDeviceFactory() const {
        return renderDeviceFactory_;
    }
    const boost::optional<std::shared_ptr<const IntensityDetectionStrategyFactory>>&
    GetIntensityDetectionStrategyFactory() const {
        return intensityDetectionStrategyFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    const boost::optional<pipeline::MediaProtocol>& GetInputMediaProtocol() const { return inputMediaProtocol_; }
    const std::unordered_set<pipeline::MediaProtocol>& GetOutputMediaProtocols() const { return outputMediaProtocols_; }
    pipeline::PayloadIdentifier GetMediaSsrc() const { return mediaSsrc_; }
    const std::shared_ptr<pipeline::ISharedPayloadFilter>& GetSink() const { return sink_; }
    const std::shared_ptr<IMediaSource>& GetSource() const { return source_; }
    const std::shared_ptr<PayloadPipelineParameters>& GetParameters() const { return parameters_; }
    const std::shared_ptr<IPayloadPipelineObserver>& GetPipelineObserver() const { return pipelineObserver_; }
    const std::shared_ptr<ISynchronizationService>& GetSynchronizationService() const {
        return synchronizationService_;
    }
    const boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>>& GetTelemetryEventNotifier()
        const {
        return telemetryEventNotifier_;
    }
    bool IsLateOrEarlyPacketDroppingEnabled() const { return lateOrEarlyPacketDropping_; }
    bool IsOverlapOrGapHandlingEnabled() const { return overlapOrGapHandling_; }
    bool IsPreAndPostRollProcessingEnabled() const { return preAndPostRollProcessing_; }
    RenderPipelineDecodeMode GetDecodeMode() const { return decodeMode_; }
    const boost::optional<std::chrono::microseconds>& GetDispatcherQueueSizeOverride() const {
        return dispatcherQueueSizeOverride_;
    }

private:
    const pipeline::MediaType mediaType_;
    const std::shared_ptr<IPipelineFiltersFactory> pipelineFiltersFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const MuteStrategyFactory> muteStrategyFactory_;
    const std::shared_ptr<const OverlapHandlingStrategyFactory> overlapHandlingStrategyFactory_;
    const std::shared_ptr<IGapHandlingStrategyFactory> gapHandlingStrategyFactory_;
    const std::shared_ptr<MonitorFilterFactory> monitorFilterFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<INativeFrameProcessorFilterFactory> nativeFrameProcessorFilterFactory_;
    const boost::optional<std::shared_ptr<const IntensityDetectionStrategyFactory>> intensityDetectionStrategyFactory_;
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const pipeline::PayloadDurationDetectionStrategyFactory>
        payloadDurationDetectionStrategyFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    boost::optional<pipeline::MediaProtocol> inputMediaProtocol_;
    std::unordered_set<pipeline::MediaProtocol> outputMediaProtocols_;
    pipeline::PayloadIdentifier mediaSsrc_{0};
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink_;
    std::shared_ptr<IMediaSource> source_;
    std::shared_ptr<PayloadPipelineParameters> parameters_;
    std::shared_ptr<IPayloadPipelineObserver> pipelineObserver_;
    std::shared_ptr<ISynchronizationService> synchronizationService_;
    boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>> telemetryEventNotifier_;
    bool lateOrEarlyPacketDropping_ = true;
    bool overlapOrGapHandling_ = true;
    bool preAndPostRollProcessing_ = false;
    RenderPipelineDecodeMode decodeMode_ = RenderPipelineDecodeMode::kNormal;
    boost::optional<std::chrono::microseconds> dispatcherQueueSizeOverride_;
};

}  // namespace media
}  // namespace tavrin
