/*
 * Lets a caller assemble a media payload pipeline step by step: protocols, SSRC, source, sink and
 * stage choices go in through chained calls, and the build call ends the chain. Builders come from
 * IPayloadPipelineBuilderFactory as shared pointers, while the chained calls return plain
 * references that do not keep the builder alive. The build call hands over sole ownership, so the
 * caller decides how long the running pipeline lives.
 */
#pragma once

#include "Media/RenderPipelineDecodeMode.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <chrono>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace disposable {
// Only declared here, so code that destroys the pointer returned by BuildPayloadPipeline must
// include the full definition.
class IDisposable;
}  // namespace disposable
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
}  // namespace telemetry
}  // namespace protocol
namespace media {

class IMediaSource;
class IPayloadPipelineObserver;
class ISynchronizationService;
class PayloadPipelineParameters;

// Collects what one payload pipeline is made of, then builds it once. Every With and Without
// operation returns the builder itself, so that calls chain.
class IPayloadPipelineBuilder {
public:
    virtual ~IPayloadPipelineBuilder() = default;

    virtual IPayloadPipelineBuilder& WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) = 0;
    // A set carries no order of preference, and duplicates collapse into one entry.
    virtual IPayloadPipelineBuilder& WithOutputMediaProtocols(
        const std::unordered_set<pipeline::MediaProtocol>& protocols) = 0;
    virtual IPayloadPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) = 0;
    virtual IPayloadPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) = 0;
    virtual IPayloadPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) = 0;
    virtual IPayloadPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) = 0;
    virtual IPayloadPipelineBuilder& WithPipelineObserver(
        const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) = 0;
    virtual IPayloadPipelineBuilder& WithSynchronizationService(
        const std::shared_ptr<ISynchronizationService>& synchronizationService) = 0;
    virtual IPayloadPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) = 0;
    virtual IPayloadPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) = 0;
    // Takes no flag, and this interface has no call that reverses it.
    virtual IPayloadPipelineBuilder& WithoutDispatcher() = 0;
    // The size is a time span, not a payload count: std::chrono::milliseconds(20) arrives as 20000
    // microseconds, and a bare integer does not compile.
    virtual IPayloadPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& queueSize) = 0;
    virtual IPayloadPipelineBuilder& WithoutLateOrEarlyPacketDropping() = 0;
    virtual IPayloadPipelineBuilder& WithoutOverlapOrGapHandling() = 0;
    virtual IPayloadPipelineBuilder& WithPreAndPostRollProcessing() = 0;

    // The running pipeline; disposing it takes the pipeline down.
    virtual std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const = 0;
};

}  // namespace media
}  // namespace tavrin
