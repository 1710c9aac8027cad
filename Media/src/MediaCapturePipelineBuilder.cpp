/*
 * Assembles a media capture pipeline and connects it to a source. The setters only store settings;
 * BuildPayloadPipeline checks them, chains the stages, wraps the chain in a render device and
 * attaches that device to the source. Payloads then run through a latency filter, the codec
 * filters, a second latency filter, an optional monitor stage and the sink. The caller gets one
 * disposable that holds the observer registrations and the teardown, so it has to be kept for as
 * long as capture should run.
 */
#include "Media/MediaCapturePipelineBuilder.h"

#include "LatencyMonitoringFilter.h"
#include "Media/IMediaSource.h"
#include "Media/IMonitorFilterState.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceState.h"
#include "MediaDataMonitoringBufferWorker.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"

#include <sstream>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace {

// The separator starts out empty and becomes a comma after the first item, so two protocols A and
// B give "A, B", one gives "A" and an empty set gives "". The order is that of the unordered set
// and may differ between sets with equal contents.
std::string Joined(const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    std::ostringstream text;
    const char* separator = "";
    for (const auto protocol : protocols) {
        text << separator << protocol;
        separator = ", ";
    }
    return text.str();
}

// Uses the same stream operator as Joined, so a protocol reads alike in both latency labels.
std::string Printed(pipeline::MediaProtocol protocol) {
    std::ostringstream text;
    text << protocol;
    return text.str();
}

}  // namespace

// Only stores its arguments. The monitor filter factory is first checked in AddObserverStage, so a
// pipeline without an observer can be built without one.
MediaCapturePipelineBuilder::MediaCapturePipelineBuilder(
    const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<MonitorFilterFactory>& monitorFilterFactory,
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>& intervalExponentialMovingAverageFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : pipelineFiltersFactory_(pipelineFiltersFactory),
      disposableFactory_(disposableFactory),
      bufferFactory_(bufferFactory),
      eventHandlerFactory_(eventHandlerFactory),
      payloadFactory_(payloadFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      renderDeviceFactory_(renderDeviceFactory),
      timeProvider_(timeProvider),
      monitorFilterFactory_(monitorFilterFactory),
      intervalExponentialMovingAverageFactory_(intervalExponentialMovingAverageFactory),
      logger_(logger) {}

// Required before building. Like the other storing setters, it overwrites an earlier value and
// returns the builder for chaining.
MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithInputMediaProtocol(
    const pipeline::MediaProtocol& protocol) {
    inputMediaProtocol_ = protocol;
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithOutputMediaProtocols(
    const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    // Replaces the whole set instead of adding to it; the address test skips the copy when the
    // builder is handed its own set.
    if (&protocols != &outputMediaProtocols_) {
        outputMediaProtocols_ = protocols;
    }
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) {
    mediaSsrc_ = ssrc;
    return *this;
}

// Required before building; the sink becomes the last stage of the pipeline.
MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithSink(
    const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) {
    sink_ = sink;
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithSource(const std::shared_ptr<IMediaSource>& source) {
    source_ = source;
    return *this;
}

// Needed only together with a pipeline observer, where the monitor filter is created from them.
MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithParameters(
    const std::shared_ptr<PayloadPipelineParameters>& parameters) {
    parameters_ = parameters;
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithPipelineObserver(
    const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) {
    pipelineObserver_ = pipelineObserver;
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithSynchronizationService(
    const std::shared_ptr<ISynchronizationService>& synchronizationService) {
    synchronizationService_ = synchronizationService;
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithTelemetryEventNotifier(
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) {
    telemetryEventNotifier_ = notifier;
    return *this;
}

// Stores nothing: decode mode has no meaning for capture, so a call trips the debug assertion and
// otherwise leaves the builder as it was.
MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) {
    TAVRIN_DEBUG_ASSERT(false, "Capture pipeline does not support decode mode property [" << decodeMode << "]");
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithoutDispatcher() {
    TAVRIN_DEBUG_ASSERT(false, "Single-threaded currently not implemented in the capture pipeline");
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithDispatcherQueueSizeOverride(
    const std::chrono::microseconds& /*queueSize*/) {
    TAVRIN_DEBUG_ASSERT(false, "Dispatcher queue size override not implemented in the capture pipeline");
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithoutLateOrEarlyPacketDropping() {
    TAVRIN_DEBUG_ASSERT(false, "Late or early packet dropping is not a property of the capture pipeline");
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithoutOverlapOrGapHandling() {
    TAVRIN_DEBUG_ASSERT(false, "Overlap and gap handling is not a property of the capture pipeline");
    return *this;
}

MediaCapturePipelineBuilder& MediaCapturePipelineBuilder::WithPreAndPostRollProcessing() {
    TAVRIN_DEBUG_ASSERT(false, "PrePostRoll processing is not a property of the capture pipeline");
    return *this;
}

// The builder must already be owned by a shared_ptr, because the teardown callback keeps it alive
// through shared_from_this. Building does not clear the settings.
std::unique_ptr<disposable::IDisposable> MediaCapturePipelineBuilder::BuildPayloadPipeline() const {
    // The required settings are checked before any stage is created or the source is touched.
    TAVRIN_CHECK(inputMediaProtocol_, "Capture pipeline needs an input media protocol");
    TAVRIN_CHECK(source_, "Capture pipeline needs a source");
    TAVRIN_CHECK(sink_, "Capture pipeline needs a sink");

    auto result = std::make_unique<disposable::DisposableList>();
    const auto stages = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Stands ahead of the codec filters, with its "Done" counterpart right behind them, so the
    // pair brackets the codec stages alone; the monitor stage and the sink lie outside.
    stages->AddFilter(LatencyMonitoringFilter::CreateLatencyMonitoringFilter(
        timeProvider_, payloadFactory_, logger_, {"Capture", "Start", Printed(*inputMediaProtocol_)},
        intervalExponentialMovingAverageFactory_));
    // Filters are added in the order the factory returns them, since each one works on the output
    // of the one before.
    for (const auto& filter :
         pipelineFiltersFactory_->CreateCodecFilters(*inputMediaProtocol_, outputMediaProtocols_, mediaSsrc_)) {
        stages->AddFilter(filter);
    }
    stages->AddFilter(LatencyMonitoringFilter::CreateLatencyMonitoringFilter(
        timeProvider_, payloadFactory_, logger_, {"Capture", "Done", Joined(outputMediaProtocols_)},
        intervalExponentialMovingAverageFactory_));
    // Added after the codec filters, so the observer is told about payloads that came out of them,
    // not about raw input.
    if (pipelineObserver_) {
        AddObserverStage(stages.get(), result.get());
    }
    stages->AddFilter(sink_);

    const auto state = std::make_shared<RenderDeviceState>(eventHandlerFactory_);
    const std::shared_ptr<IRenderDevice> renderDevice =
        renderDeviceFactory_->CreatePayloadPipelineRenderDevice(state, stages->BuildPayloadPipeline(), logger_);
    // Taken before Attach: if the builder has no shared owner this throws while the source is
    // still unattached.
    auto self = shared_from_this();
    // Comes after the chain is complete, as the source may deliver to the device from here on.
    source_->Attach(renderDevice);
    // Captures the source by value, so a later WithSource on this builder cannot change which
    // source gets detached.
    result->AddDisposable(disposableFactory_->CreateAnyDisposable([self, source = source_, renderDevice]() mutable {
        self->OnPipelineReleased(source, std::move(renderDevice));
    }));
    return result;
}

// Adds the monitor stage to stages and puts both handler registrations into the caller's list, so
// they live as long as the built pipeline's disposable.
void MediaCapturePipelineBuilder::AddObserverStage(
    pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>* stages,
    disposable::DisposableList* registrations) const {
    TAVRIN_CHECK(monitorFilterFactory_,
                 "Have to provide a MonitorFilterFactory when using a payload pipeline observer");
    TAVRIN_CHECK(parameters_, "Capture pipeline with a payload pipeline observer needs parameters");
    std::shared_ptr<IMonitorFilterState> newPayloadState;
    std::shared_ptr<IMonitorFilterState> missingPayloadState;
    // Fills both state pointers, which the registrations below dereference. The worker is created
    // in its no-data state, so the first payload counts as a change; starting with data, it would
    // bring no detection event.
    const auto monitor = monitorFilterFactory_->CreateMonitorFilter(
        parameters_, &MediaDataMonitoringBufferWorker::CreateWithNoDataAsInitialState, {"Capture"}, &newPayloadState,
        &missingPayloadState);
    // The handlers share this weak pointer, so they do not themselves keep the observer alive.
    const std::weak_ptr<IPayloadPipelineObserver> observer = pipelineObserver_;
    registrations->AddDisposable(newPayloadState->RegisterHandler([observer]() {
        // The locked pointer holds the observer for the length of the call; the result reports
        // whether it still existed.
        const auto alive = observer.lock();
        if (alive) {
            alive->OnFirstPayloadReceived();
        }
        return alive != nullptr;
    }));
    registrations->AddDisposable(missingPayloadState->RegisterHandler([observer]() {
        const auto alive = observer.lock();
        if (alive) {
            alive->OnNoPayloadReceived();
        }
        return alive != nullptr;
    }));
    // Joins the chain only after both handlers are registered, so no payload can reach the monitor
    // before them.
    stages->AddFilter(monitor);
}

// Runs from the teardown callback. The renderDevice argument still owns the device during Detach,
// so the device cannot be destroyed while the source is attached to it.
void MediaCapturePipelineBuilder::OnPipelineReleased(std::shared_ptr<IMediaSource> source,
                                                     std::shared_ptr<IRenderDevice> renderDevice) const {
    source->Detach();
    renderDevice.reset();
}

}  // namespace media
}  // namespace tavrin
