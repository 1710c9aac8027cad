/*
 * Collects the settings of an audio pipeline and hands the actual assembly to a generic payload
 * pipeline builder. The setters just store values and return the builder for chaining.
 * BuildPayloadPipeline then packs the audio settings into an AudioPipelineFiltersFactory, which
 * chooses the codec filters, and passes the remaining ones on to the generic builder. Input and
 * output protocols must be set before the build; the other settings are not checked there.
 */
#include "Media/Audio/AudioPipelineBuilder.h"

#include "Media/Audio/AudioPipelineFiltersFactory.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace audio {

IPayloadPipelineBuilder& AudioPipelineBuilder::WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) {
    inputMediaProtocol_ = protocol;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithOutputMediaProtocols(
    const std::unordered_set<pipeline::MediaProtocol>& protocols) {
    // The generic builder accepts a set, but one output is stored here, so an empty set or a
    // choice of several is refused before the first element is read.
    TAVRIN_CHECK(protocols.size() == 1, "Exactly one output media protocol must be specified.");
    outputMediaProtocol_ = *protocols.begin();
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) {
    mediaSsrc_ = ssrc;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) {
    sink_ = sink;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithSource(const std::shared_ptr<IMediaSource>& source) {
    source_ = source;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithParameters(
    const std::shared_ptr<PayloadPipelineParameters>& parameters) {
    parameters_ = parameters;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithPipelineObserver(
    const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) {
    pipelineObserver_ = pipelineObserver;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithSynchronizationService(
    const std::shared_ptr<ISynchronizationService>& synchronizationService) {
    synchronizationService_ = synchronizationService;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithTelemetryEventNotifier(
    const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) {
    telemetryEventNotifier_ = notifier;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) {
    decodeMode_ = decodeMode;
    return *this;
}

// The flag goes to the filters factory, which then adds no thread filter. For Opus input that also
// leaves out the packet loss trigger, which depends on the dispatcher.
IPayloadPipelineBuilder& AudioPipelineBuilder::WithoutDispatcher() {
    useDispatcher_ = false;
    return *this;
}

// Used twice in the build: by the filters factory for its own thread filter and by the generic
// builder.
IPayloadPipelineBuilder& AudioPipelineBuilder::WithDispatcherQueueSizeOverride(
    const std::chrono::microseconds& queueSize) {
    dispatcherQueueSizeOverride_ = queueSize;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithoutLateOrEarlyPacketDropping() {
    lateOrEarlyPacketDropping_ = false;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithoutOverlapOrGapHandling() {
    overlapOrGapHandling_ = false;
    return *this;
}

IPayloadPipelineBuilder& AudioPipelineBuilder::WithPreAndPostRollProcessing() {
    preAndPostRollProcessing_ = true;
    return *this;
}

// Affects the Opus encoder; chains that end in another format do not read it.
IAudioPipelineBuilder& AudioPipelineBuilder::WithDesiredBitRateInBitsPerSecond(const system::BitsPerSecond& bitRate) {
    desiredBitRate_ = bitRate;
    return *this;
}

IAudioPipelineBuilder& AudioPipelineBuilder::WithAudioChannels(const pipeline::audio::AudioChannels& channels) {
    audioChannels_ = channels;
    return *this;
}

// The filters factory uses this rate to size frames for linear PCM output and for u-law input
// encoded to Opus. It does not ask the converter for this rate.
IAudioPipelineBuilder& AudioPipelineBuilder::WithAudioSampleRate(const pipeline::audio::Audio::SampleRate& sampleRate) {
    audioSampleRate_ = sampleRate;
    return *this;
}

IAudioPipelineBuilder& AudioPipelineBuilder::WithAudioFecRedundancyPercentage(const uint64_t& percentage) {
    // The value is unsigned, so just the upper bound needs a test; 100 itself is accepted. A value
    // above it leaves the earlier setting as it was.
    if (percentage > 100) {
        TAVRIN_DEBUG_ASSERT(false, "FEC redundancy percentage [" << percentage << "] must be between 0 and 100");
        return *this;
    }
    audioFecRedundancyPercentage_ = percentage;
    return *this;
}

// Changes no member, so the same settings can be built from more than once; each call makes a new
// filters factory and a new generic builder.
std::unique_ptr<disposable::IDisposable> AudioPipelineBuilder::BuildPayloadPipeline() const {
    TAVRIN_CHECK(inputMediaProtocol_ && outputMediaProtocol_,
                 "An audio pipeline needs an input and an output media protocol");
    // The factory has to exist before the generic builder, which is created around it and gets its
    // codec filters from there.
    const auto filtersFactory = std::make_shared<AudioPipelineFiltersFactory>(
        bufferFactory_, payloadFactory_, producerConsumerThreadFilterBuilderFactory_, audioConverterBuilderFactory_,
        audioSignalGeneratorFactory_, invalidRtpTimeStampDetectorFactory_, timerFactory_, timeProvider_,
        eventHandlerFactory_, controlPacketFactory_, observableFactory_, logger_, useDispatcher_,
        dispatcherQueueSizeOverride_, audioFecRedundancyPercentage_, audioSampleRate_, desiredBitRate_, parameters_);
    const auto builder = payloadPipelineBuilderFactory_->Create(filtersFactory);
    TAVRIN_CHECK(builder != nullptr, "The payload pipeline builder factory made no builder");
    // Optional settings are forwarded when they have been set and the flags when they differ from
    // the generic builder's behaviour, so that otherwise its own defaults stay in force.
    if (telemetryEventNotifier_) {
        builder->WithTelemetryEventNotifier(*telemetryEventNotifier_);
    }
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
    // The filters factory already has this value; it is passed here as well so that both work with
    // the same queue size.
    if (dispatcherQueueSizeOverride_) {
        builder->WithDispatcherQueueSizeOverride(*dispatcherQueueSizeOverride_);
    }
    // The generic builder prints the identifier in the codec stage's texts.
    return builder->WithInputMediaProtocol(*inputMediaProtocol_)
        .WithOutputMediaProtocols({*outputMediaProtocol_})
        .WithMediaSsrc(mediaSsrc_)
        .WithParameters(parameters_)
        .WithSink(sink_)
        .WithSource(source_)
        .WithPipelineObserver(pipelineObserver_)
        .WithSynchronizationService(synchronizationService_)
        .BuildPayloadPipeline();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
