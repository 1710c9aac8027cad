/*
 * Collects the settings of a capture pipeline through chained With calls and then joins them in
 * BuildPayloadPipeline, which connects the source at one end to the sink at the other. The
 * collaborators passed to the constructor are fixed for the builder's life, while the settings can
 * be replaced between builds. Building is const, so the settings survive it and a further build
 * starts from the same values. Nothing here is locked, so settings must not be changed on one
 * thread while another builds or reads them. OnPipelineReleased is the closing step of each built
 * pipeline.
 */
#pragma once

#include "Media/IPayloadPipelineBuilder.h"
#include "Media/RenderPipelineDecodeMode.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace disposable {
// Forward declarations are enough here because this header handles these types only through
// pointers and references; code that calls into them needs their full headers.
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
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {

class IPipelineFiltersFactory;
class IRenderDevice;
class MonitorFilterFactory;
class PayloadPipelineRenderDeviceFactory;

// Builds the pipeline that carries a local source's raw payloads to the consumer of its coded media:
// a latency monitor, the codec filters, a second latency monitor, a monitor that reports to the
// observer when one is given, and the sink. The source renders into the pipeline as into a device.
// Settings that only render pipelines have are reported and ignored. Always owned by a shared
// pointer: each built pipeline keeps the builder alive.
class MediaCapturePipelineBuilder final : public IPayloadPipelineBuilder,
                                          public std::enable_shared_from_this<MediaCapturePipelineBuilder> {
public:
    // The order of the parameters matches the order of the fields, which is also the order in
    // which the fields are initialised; keep the two in step when adding a collaborator.
    MediaCapturePipelineBuilder(
        const std::shared_ptr<IPipelineFiltersFactory>& pipelineFiltersFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& renderDeviceFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<MonitorFilterFactory>& monitorFilterFactory,
        const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
            intervalExponentialMovingAverageFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Each With operation returns this class rather than the interface, so a chain can go on to
    // members that only this builder has, such as its getters.
    MediaCapturePipelineBuilder& WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) override;
    // The outputs are alternatives, not a list of streams to produce: given the set {B, C}, the
    // codec filters turn the input into either B or C. A call takes the whole set at once.
    MediaCapturePipelineBuilder& WithOutputMediaProtocols(
        const std::unordered_set<pipeline::MediaProtocol>& protocols) override;
    MediaCapturePipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override;
    MediaCapturePipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override;
    // Media sources take their device as a weak pointer in Attach, so the source does not keep the
    // pipeline's device alive. Something else must own the device for as long as payloads are to
    // flow, which is why the release step receives a strong pointer to it.
    MediaCapturePipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override;
    MediaCapturePipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override;
    // An observer brings further needs that are checked at build time, not here, so WithParameters
    // may be called before or after this.
    MediaCapturePipelineBuilder& WithPipelineObserver(
        const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) override;
    MediaCapturePipelineBuilder& WithSynchronizationService(
        const std::shared_ptr<ISynchronizationService>& synchronizationService) override;
    MediaCapturePipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) override;
    // This setting and the five that follow have no field of their own in the builder, so no
    // getter can show that they were called.
    MediaCapturePipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) override;
    MediaCapturePipelineBuilder& WithoutDispatcher() override;
    MediaCapturePipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& queueSize) override;
    MediaCapturePipelineBuilder& WithoutLateOrEarlyPacketDropping() override;
    MediaCapturePipelineBuilder& WithoutOverlapOrGapHandling() override;
    MediaCapturePipelineBuilder& WithPreAndPostRollProcessing() override;

    // Attaches the source to a new pipeline; disposing the result detaches it. Throws TavrinException
    // without an input protocol, a source or a sink, and for an observer without monitor filters or
    // parameters.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override;

    // Ends the source's attachment; the device is held until then.
    void OnPipelineReleased(std::shared_ptr<IMediaSource> source, std::shared_ptr<IRenderDevice> renderDevice) const;

    const std::shared_ptr<IPipelineFiltersFactory>& GetPipelineFiltersFactory() const {
        return pipelineFiltersFactory_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<const pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory>& GetRenderDeviceFactory() const {
        return renderDeviceFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<MonitorFilterFactory>& GetMonitorFilterFactory() const { return monitorFilterFactory_; }
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory>&
    GetIntervalExponentialMovingAverageFactory() const {
        return intervalExponentialMovingAverageFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // The getters that return references expose the builder's own fields: the reference lives no
    // longer than the builder and shows later With calls. Copy the value if it must stay as it
    // was.
    const boost::optional<pipeline::MediaProtocol>& GetInputMediaProtocol() const { return inputMediaProtocol_; }
    const std::unordered_set<pipeline::MediaProtocol>& GetOutputMediaProtocols() const { return outputMediaProtocols_; }
    // Returned by value, so unlike its neighbours this result does not follow later changes.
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

private:
    // Const, so what it adds goes into the caller's two objects and not into the builder; the raw
    // pointers pass no ownership. The stage order matters: call it after the second latency
    // monitor has been added and before the sink, or the observer watches a different point of the
    // pipeline.
    void AddObserverStage(pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>* stages,
                          disposable::DisposableList* registrations) const;

    const std::shared_ptr<IPipelineFiltersFactory> pipelineFiltersFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<MonitorFilterFactory> monitorFilterFactory_;
    const std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    // Unset until WithInputMediaProtocol is called, which lets the build tell a forgotten protocol
    // from a chosen one.
    boost::optional<pipeline::MediaProtocol> inputMediaProtocol_;
    // Starts empty and has no separate unset state: never set and set to an empty set look the
    // same.
    std::unordered_set<pipeline::MediaProtocol> outputMediaProtocols_;
    // Zero until WithMediaSsrc is called, so a reader cannot tell an unset identifier from one
    // explicitly set to zero.
    pipeline::PayloadIdentifier mediaSsrc_{0};
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink_;
    // A strong reference: the builder keeps the source alive, and so does each built pipeline
    // through the builder. The release step is handed its source as an argument, so it does not
    // depend on this field still naming the same one.
    std::shared_ptr<IMediaSource> source_;
    std::shared_ptr<PayloadPipelineParameters> parameters_;
    std::shared_ptr<IPayloadPipelineObserver> pipelineObserver_;
    std::shared_ptr<ISynchronizationService> synchronizationService_;
    // Two layers: the optional is empty until a notifier is given, and a filled optional could
    // still hold a null pointer. Test the optional before reading the pointer inside it.
    boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>> telemetryEventNotifier_;
};

}  // namespace media
}  // namespace tavrin
