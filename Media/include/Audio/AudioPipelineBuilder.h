/*
 * Gathers the shared services and the settings for audio pipelines, then turns them into one
 * running pipeline per build. The setters fill the private fields, and BuildPayloadPipeline reads
 * them, so both protocols must be set before it is called. That method is const and the fields are
 * not mutable, so a build uses up no setting: a builder that serves several pipelines carries its
 * values into the next one until a setter replaces them. The services are fixed at construction
 * and can be read back through the getters. The caller owns the returned disposable, which stands
 * for the built pipeline.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/Audio/IAudioSignalGeneratorFactory.h"
#include "Media/IPayloadPipelineBuilderFactory.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace environment {
// Forward declarations are enough for the services here, because the class only holds
// std::shared_ptr to them. The deleter is fixed where the object is created, so destroying the
// builder does not need the complete types. Code that calls a service must include its header.
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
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
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class InvalidRtpTimeStampDetectorFactory;
namespace audio {
class IAudioConverterBuilder;

// Collects the settings of an audio pipeline; each build makes an audio codec stage from the audio
// settings and has a generic builder of the payload pipeline builder factory build the pipeline
// around it. Filled and built on one thread.
class AudioPipelineBuilder final : public IAudioPipelineBuilder {
public:
    // Each pointer is copied, so the builder shares ownership and the services live at least as
    // long as it does. Nothing is dereferenced or checked for null here, so a null argument is
    // only noticed where the service is first used. The initializers follow the declaration order
    // of the fields, which is the order C++ runs them in; keep the two in step when adding a
    // service.
    AudioPipelineBuilder(const std::shared_ptr<IPayloadPipelineBuilderFactory>& payloadPipelineBuilderFactory,
                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                         const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                         const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
                             producerConsumerThreadFilterBuilderFactory,
                         const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>&
                             audioConverterBuilderFactory,
                         const std::shared_ptr<IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory,
                         const std::shared_ptr<InvalidRtpTimeStampDetectorFactory>& invalidRtpTimeStampDetectorFactory,
                         const std::shared_ptr<network::ITimerFactory>& timerFactory,
                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                         const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                         const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                         const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                         const std::shared_ptr<logging::Logger>& logger)
        : payloadPipelineBuilderFactory_(payloadPipelineBuilderFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          audioConverterBuilderFactory_(audioConverterBuilderFactory),
          audioSignalGeneratorFactory_(audioSignalGeneratorFactory),
          invalidRtpTimeStampDetectorFactory_(invalidRtpTimeStampDetectorFactory),
          timerFactory_(timerFactory),
          timeProvider_(timeProvider),
          eventHandlerFactory_(eventHandlerFactory),
          controlPacketFactory_(controlPacketFactory),
          observableFactory_(observableFactory),
          logger_(logger) {}

    // Throws TavrinException unless exactly one protocol is given.
    IPayloadPipelineBuilder& WithOutputMediaProtocols(
        const std::unordered_set<pipeline::MediaProtocol>& protocols) override;
    // The generic setters return IPayloadPipelineBuilder&, while the audio setters further down
    // return IAudioPipelineBuilder&. In a chained call the audio settings therefore come first, as
    // in WithAudioSampleRate(rate).WithSink(sink); after a generic setter the audio ones are out
    // of reach through the returned reference.
    IPayloadPipelineBuilder& WithInputMediaProtocol(const pipeline::MediaProtocol& protocol) override;
    IPayloadPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override;
    IPayloadPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override;
    IPayloadPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override;
    IPayloadPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override;
    IPayloadPipelineBuilder& WithPipelineObserver(
        const std::shared_ptr<IPayloadPipelineObserver>& pipelineObserver) override;
    IPayloadPipelineBuilder& WithSynchronizationService(
        const std::shared_ptr<ISynchronizationService>& synchronizationService) override;
    IPayloadPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) override;
    IPayloadPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode& decodeMode) override;
    IPayloadPipelineBuilder& WithoutDispatcher() override;
    // The size is a length of time, not a number of payloads. Coarser chrono units convert without
    // a cast: std::chrono::milliseconds(500) arrives as 500000 microseconds. A finer unit such as
    // nanoseconds needs a duration_cast, because it could lose precision.
    IPayloadPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& queueSize) override;
    IPayloadPipelineBuilder& WithoutLateOrEarlyPacketDropping() override;
    IPayloadPipelineBuilder& WithoutOverlapOrGapHandling() override;
    // This switch works the other way round from the Without calls above: its flag starts false
    // and the call asks for extra work, while dispatcher, packet dropping and overlap or gap
    // handling start true and are opted out of. None of the four has a counterpart that reverts
    // it, so a changed choice needs a new builder.
    IPayloadPipelineBuilder& WithPreAndPostRollProcessing() override;

    IAudioPipelineBuilder& WithDesiredBitRateInBitsPerSecond(const system::BitsPerSecond& bitRate) override;
    IAudioPipelineBuilder& WithAudioChannels(const pipeline::audio::AudioChannels& channels) override;
    IAudioPipelineBuilder& WithAudioSampleRate(const pipeline::audio::Audio::SampleRate& sampleRate) override;
    // The percentage is unsigned, so a negative argument wraps to a huge value instead of being
    // rejected by the type: -1 becomes 18446744073709551615.
    IAudioPipelineBuilder& WithAudioFecRedundancyPercentage(const uint64_t& percentage) override;

    // Throws TavrinException when no input or output protocol was given, and passes on the
    // failures of the codec stage and of the generic builder.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override;

    // The getters return references to the builder's own pointers, which avoids touching the
    // reference count. Such a reference is valid only while the builder lives; copy the
    // std::shared_ptr to keep the service longer.
    const std::shared_ptr<IPayloadPipelineBuilderFactory>& GetPayloadPipelineBuilderFactory() const {
        return payloadPipelineBuilderFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>&
    GetAudioConverterBuilderFactory() const {
        return audioConverterBuilderFactory_;
    }
    const std::shared_ptr<IAudioSignalGeneratorFactory>& GetAudioSignalGeneratorFactory() const {
        return audioSignalGeneratorFactory_;
    }
    const std::shared_ptr<InvalidRtpTimeStampDetectorFactory>& GetInvalidRtpTimeStampDetectorFactory() const {
        return invalidRtpTimeStampDetectorFactory_;
    }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // The service pointers are const, so no setter can swap a service between two builds, and the
    // builder cannot be assigned to. The pointed-to objects are still shared with their other
    // users.
    const std::shared_ptr<IPayloadPipelineBuilderFactory> payloadPipelineBuilderFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>
        audioConverterBuilderFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> audioSignalGeneratorFactory_;
    const std::shared_ptr<InvalidRtpTimeStampDetectorFactory> invalidRtpTimeStampDetectorFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    // Held as non-const here, although AudioPipelineFiltersFactory takes a pointer to const. The
    // std::shared_ptr converts implicitly and both pointers share one reference count.
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    bool useDispatcher_ = true;
    // Empty means that no percentage was chosen, which differs from an explicit 0. A plain integer
    // could not keep the two apart.
    boost::optional<uint64_t> audioFecRedundancyPercentage_;
    boost::optional<system::BitsPerSecond> desiredBitRate_;
    // Channels and sample rate have no optional around them: kNone and 0 Hz are the values before
    // a setter is called, so an explicit kNone or 0 looks the same as no choice.
    pipeline::audio::AudioChannels audioChannels_ = pipeline::audio::AudioChannels::kNone;
    pipeline::audio::Audio::SampleRate audioSampleRate_ = pipeline::audio::Audio::Hertz(0);
    // Both protocols start empty rather than with some default protocol, so that a build can tell
    // that one is missing.
    boost::optional<pipeline::MediaProtocol> inputMediaProtocol_;
    // Holds one protocol although the setter takes a set, which is why that set must have exactly
    // one element.
    boost::optional<pipeline::MediaProtocol> outputMediaProtocol_;
    pipeline::PayloadIdentifier mediaSsrc_;
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink_;
    std::shared_ptr<IMediaSource> source_;
    std::shared_ptr<PayloadPipelineParameters> parameters_;
    std::shared_ptr<IPayloadPipelineObserver> pipelineObserver_;
    std::shared_ptr<ISynchronizationService> synchronizationService_;
    // The optional around the pointer gives three states: never set, set to null, and set to a
    // notifier. Test the optional before reading the pointer; a non-empty optional can still hold
    // null.
    boost::optional<std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>> telemetryEventNotifier_;
    bool lateOrEarlyPacketDropping_ = true;
    bool overlapOrGapHandling_ = true;
    bool preAndPostRollProcessing_ = false;
    boost::optional<RenderPipelineDecodeMode> decodeMode_;
    boost::optional<std::chrono::microseconds> dispatcherQueueSizeOverride_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
