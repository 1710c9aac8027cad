/*
 * Makes the filters that turn one media protocol into another for audio. CreateCodecFilters picks
 * the chain for the protocol pair, and the private Append methods each add their part to a list
 * owned by the caller, so the order of those calls decides the order of the chain. Services and
 * settings are fixed at construction and the methods are const, so one object can produce several
 * chains from the same settings.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/System/BitsPerSecond.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Pipeline/Audio/Audio.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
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
class ProducerConsumerThreadFilter;
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
class InvalidRtpTimeStampDetectorFactory;
class PayloadPipelineParameters;
namespace audio {
class IAudioConverterBuilder;
class IAudioSignalGeneratorFactory;
class OpusUtilities;

// The codec stage of an audio pipeline: for each pair of input and output protocol a fixed chain of
// decoders, encoders, conversion, re-framing, time-stamp, overlap, gap and loss handling, most
// behind an "Audio" thread of their own.
class AudioPipelineFiltersFactory final : public IPipelineFiltersFactory {
public:
    using ConverterBuilderFactory = generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>;

    // Two seconds, written in the same unit as the optional override: 2000000 microseconds.
    static constexpr std::chrono::microseconds kDefaultDispatcherQueueSize{2000000};
    static constexpr uint64_t kMaxMessagesToConsumeAtOnce = 16;
    // Before C++17 these constants have no definition of their own, so binding one to a const
    // reference, as std::min does, needs a definition outside the class.
    static constexpr size_t kInvalidRtpTimeStampWindowSize = 10;

    // The settings are stored by value, so a later change to the caller's variables does not reach
    // this object. The OpusUtilities object has no parameter and must be made by the constructor.
    // Members are initialized in declaration order, not parameter order: the initializer of
    // opusUtilities_ may use the services declared above it, but not the settings below it.
    AudioPipelineFiltersFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<const ConverterBuilderFactory>& audioConverterBuilderFactory,
        const std::shared_ptr<IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory,
        const std::shared_ptr<InvalidRtpTimeStampDetectorFactory>& invalidRtpTimeStampDetectorFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger, bool useDispatcher,
        const boost::optional<std::chrono::microseconds>& dispatcherQueueSizeOverride,
        const boost::optional<uint64_t>& audioFecRedundancyPercentage,
        const pipeline::audio::Audio::SampleRate& audioSampleRate,
        const boost::optional<system::BitsPerSecond>& desiredBitRate,
        const std::shared_ptr<const PayloadPipelineParameters>& parameters);

    // Throws TavrinException for an empty output set, and for an input or output protocol without a
    // chain; a chain needing loss concealment also needs the pipeline parameters.
    Filters CreateCodecFilters(const pipeline::MediaProtocol& input,
                               const std::unordered_set<pipeline::MediaProtocol>& outputs,
                               const pipeline::PayloadIdentifier& ssrc) const override;
    // Audio adds no filters at this point, so each caller gets an empty list of its own.
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }

    const std::shared_ptr<OpusUtilities>& GetOpusUtilities() const { return opusUtilities_; }

private:
    // No field remembers the result, so whoever needs the dispatcher later in the chain must be
    // handed it, as AppendOpusDecoding is.
    std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> CreateDispatcher() const;
    // Where loss concealment is used, its trigger filter must precede the decoder in the list,
    // since its PLCTrigger payload takes the place of the missing audio.
    void AppendOpusDecoding(const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>& dispatcher,
                            Filters* filters) const;
    // Opus takes 8, 12, 16, 24 or 48 kHz input, so audio at 44.1 kHz, for example, must be
    // resampled before it can be encoded.
    void AppendConversion(pipeline::MediaProtocol output, bool toOpusRates, Filters* filters) const;
    // Needs audio already at an Opus rate and cut into frames of a length Opus allows: 20 ms at 48
    // kHz is 960 samples per channel.
    void AppendOpusEncoder(Filters* filters) const;
    // Linear PCM to G.711 u-law, which carries one channel at 8 kHz.
    void AppendUlawEncoding(Filters* filters) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<const ConverterBuilderFactory> audioConverterBuilderFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> audioSignalGeneratorFactory_;
    const std::shared_ptr<InvalidRtpTimeStampDetectorFactory> invalidRtpTimeStampDetectorFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<OpusUtilities> opusUtilities_;
    const bool useDispatcher_;
    // For these optional settings, empty means that nothing was chosen, which is not the same as a
    // zero.
    const boost::optional<std::chrono::microseconds> dispatcherQueueSizeOverride_;
    const boost::optional<system::BitsPerSecond> desiredBitRate_;
    const boost::optional<uint64_t> audioFecRedundancyPercentage_;
    // A plain integer taken from the typed rate of the constructor, so the compiler no longer
    // checks its unit. The builder's starting value is 0; rule that out before dividing by it.
    const uint64_t audioSampleRate_;
    // Required only by chains with loss concealment; the others can be made without it. The
    // pointer is to const, so this class reads the parameters but does not change them.
    const std::shared_ptr<const PayloadPipelineParameters> parameters_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
