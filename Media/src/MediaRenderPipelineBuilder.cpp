#include "Media/MediaRenderPipelineBuilder.h"

#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"

#include <utility>

namespace tavrin {
namespace media {
namespace {

bool HasMarker(const pipeline::Payload& payload, uint8_t markers) {
    return (static_cast<uint8_t>(payload.GetExtendedMarker()) & markers) != 0;
}

}  // namespace

MediaRenderPipelineBuilder::MediaRenderPipelineBuilder(
    pipeline::MediaType mediaType, const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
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
    const boost::optional<std::shared_ptr<const IntensityDetectionStrategyFactory>>& intensityDetectionStrategyFactory,
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>& intervalExponentialMovingAverageFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const pipeline::PayloadDurationDetectionStrategyFactory>&
        payloadDurationDetectionStrategyFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : mediaType_(mediaType),
      pipelineFiltersFactory_(pipelineFiltersFactory),
      disposableFactory_(disposableFactory),
      bufferFactory_(bufferFactory),
      eventHandlerFactory_(eventHandlerFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      renderDeviceFactory_(renderDeviceFactory),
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

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithInputMediaProtocol(
    const pipeline::MediaProtocol& protocol) {
    inputMediaProtocol_ = protocol;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithOutputMediaProtocols(
    const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    if (&protocols != &outputMediaProtocols_) {
        outputMediaProtocols_ = protocols;
    }
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) {
    mediaSsrc_ = ssrc;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithSink(
    const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) {
    sink_ = sink;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithSource(const std::shared_ptr<IMediaSource>& source) {
    source_ = source;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithParameters(
    const std::shared_ptr<PayloadPipelineParameters>& parameters) {
    parameters_ = parameters;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithPipelineObserver(
    const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) {
    pipelineObserver_ = pipelineObserver;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithSynchronizationService(
    const std::shared_ptr<ISynchronizationService>& synchronizationService) {
    synchronizationService_ = synchronizationService;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithTelemetryEventNotifier(
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) {
    telemetryEventNotifier_ = notifier;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) {
    decodeMode_ = decodeMode;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithoutDispatcher() {
    TAVRIN_DEBUG_ASSERT(false, "Single-threaded currently not implemented in the render pipeline");
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithDispatcherQueueSizeOverride(
    const std::chrono::microseconds& queueSize) {
    dispatcherQueueSizeOverride_ = queueSize;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithoutLateOrEarlyPacketDropping() {
    lateOrEarlyPacketDropping_ = false;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithoutOverlapOrGapHandling() {
    overlapOrGapHandling_ = false;
    return *this;
}

MediaRenderPipelineBuilder& MediaRenderPipelineBuilder::WithPreAndPostRollProcessing() {
    preAndPostRollProcessing_ = true;
    return *this;
}

std::unique_ptr<disposable::IDisposable> MediaRenderPipelineBuilder::BuildPayloadPipeline() const {
    TAVRIN_CHECK(parameters_, "Cannot build render pipeline without parameter set");
    // The chain takes its playout delay, hold duration, data timeout and lead from the parameters'
    // observables, which no parameter set offers yet.
    TAVRIN_FAIL("Render pipeline parameters offer no timing observables");
}

bool MediaRenderPipelineBuilder::IsPostRoll(const std::shared_ptr<pipeline::Payload>& payload) {
    return HasMarker(*payload, static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll));
}

bool MediaRenderPipelineBuilder::IsPreOrPostRoll(const std::shared_ptr<pipeline::Payload>& payload) {
    return HasMarker(*payload, static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPreRoll) |
                                   static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kPostRoll));
}

void MediaRenderPipelineBuilder::OnPipelineReleased(std::shared_ptr<IMediaSource> source,
                                                    std::shared_ptr<IRenderDevice> renderDevice) const {
    source->Detach();
    renderDevice.reset();
}

}  // namespace media
}  // namespace tavrin
