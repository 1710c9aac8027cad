/*
 * Gathers the settings of a video pipeline and turns them into a running arrangement of two
 * helpers: a filters factory that knows the video codecs and a payload pipeline builder that does
 * the assembly. The setters store their argument and return the builder for chaining; nothing is
 * created until BuildPayloadPipeline, so their order does not matter and the last value set before
 * the build wins.
 */
#include "Media/Video/VideoPipelineBuilder.h"

#include "Media/IPayloadPipelineBuilder.h"
#include "Media/Video/VideoPipelineFiltersFactory.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

VideoPipelineBuilder& VideoPipelineBuilder::WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) {
    inputMediaProtocol_ = protocol;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithOutputMediaProtocols(
    const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    // Skips the copy when the caller passes the builder's own set back in.
    if (&protocols != &outputMediaProtocols_) {
        outputMediaProtocols_ = protocols;
    }
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) {
    mediaSsrc_ = ssrc;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) {
    sink_ = sink;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithSource(const std::shared_ptr<IMediaSource>& source) {
    source_ = source;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithParameters(
    const std::shared_ptr<PayloadPipelineParameters>& parameters) {
    // Keeps the shared pointer and not a copy of the parameters, so changes made to that object
    // before the build carry over.
    parameters_ = parameters;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithPipelineObserver(
    const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) {
    pipelineObserver_ = pipelineObserver;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithSynchronizationService(
    const std::shared_ptr<ISynchronizationService>& synchronizationService) {
    synchronizationService_ = synchronizationService;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithTelemetryEventNotifier(
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) {
    telemetryEventNotifier_ = notifier;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) {
    decodeMode_ = decodeMode;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithoutDispatcher() {
    TAVRIN_DEBUG_ASSERT(false, "Single-threaded currently not implemented in the video pipeline");
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithDispatcherQueueSizeOverride(
    const std::chrono::microseconds& queueSize) {
    dispatcherQueueSizeOverride_ = queueSize;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithoutLateOrEarlyPacketDropping() {
    // Becomes a call of the same name on the inner builder at build time; the flag itself has no
    // effect here.
    lateOrEarlyPacketDropping_ = false;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithoutOverlapOrGapHandling() {
    overlapOrGapHandling_ = false;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithPreAndPostRollProcessing() {
    preAndPostRollProcessing_ = true;
    return *this;
}

VideoPipelineBuilder& VideoPipelineBuilder::WithHardwareAcceleratedDecodingMode(
    const HardwareAcceleratedDecodingMode& mode) {
    hardwareAcceleratedDecodingMode_ = mode;
    return *this;
}

// Reads the settings without consuming them, so the builder can be used again; each call makes its
// own filters factory.
std::unique_ptr<disposable::IDisposable> VideoPipelineBuilder::BuildPayloadPipeline() const {
    // The queue override goes to two places: to this factory, where it replaces both the encoding
    // and the decoding queue duration, and to the inner builder below. The hardware decoding mode
    // goes to the factory alone.
    const auto filtersFactory = std::make_shared<VideoPipelineFiltersFactory>(
        codecFiltersFactory_, bufferFactory_, payloadFactory_, producerConsumerThreadFilterBuilderFactory_,
        timeProvider_, throughputCalculatorsFactory_, logger_, dispatcherQueueSizeOverride_,
        hardwareAcceleratedDecodingMode_);
    const auto builder = payloadPipelineBuilderFactory_->Create(filtersFactory);
    // These values are handed over as they stand, whether or not their setters were called; this
    // method does not check them.
    builder->WithInputMediaProtocol(inputMediaProtocol_)
        .WithOutputMediaProtocols(outputMediaProtocols_)
        .WithMediaSsrc(mediaSsrc_)
        .WithParameters(parameters_)
        .WithSink(sink_)
        .WithSource(source_)
        .WithPipelineObserver(pipelineObserver_)
        .WithSynchronizationService(synchronizationService_);
    // Optional settings are forwarded just when they were given, which leaves the inner builder's
    // own defaults in force otherwise.
    if (telemetryEventNotifier_) {
        builder->WithTelemetryEventNotifier(*telemetryEventNotifier_);
    }
    // The inner builder is told about departures in one direction: the first two flags cause a
    // call when false, pre- and post-roll processing when true.
    if (!lateOrEarlyPacketDropping_) {
        builder->WithoutLateOrEarlyPacketDropping();
    }
    if (!overlapOrGapHandling_) {
        builder->WithoutOverlapOrGapHandling();
    }
    if (preAndPostRollProcessing_) {
        builder->WithPreAndPostRollProcessing();
    }
    if (decodeMode_) {
        builder->WithDecodeMode(*decodeMode_);
    }
    if (dispatcherQueueSizeOverride_) {
        builder->WithDispatcherQueueSizeOverride(*dispatcherQueueSizeOverride_);
    }
    return builder->BuildPayloadPipeline();
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
