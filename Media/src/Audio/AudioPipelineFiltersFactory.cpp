/*
 * Chooses the chain of filters that turns one audio format into another. CreateCodecFilters picks
 * a branch by input and output protocol, and the Append helpers add the shared parts: Opus
 * decoding, PCM conversion, u-law encoding and Opus encoding. Payloads pass the filters in list
 * order, so the order of the push_back calls is the order of processing. Unless it is switched
 * off, a dispatcher moves the filters behind it to a thread of their own, and on the Opus decoding
 * path it also enables the packet loss trigger.
 */
#include "Media/Audio/AudioPipelineFiltersFactory.h"

#include "Audio/RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy.h"
#include "Audio/RtpTimestampsBasedZeroFillGapHandlingStrategy.h"
#include "GapHandlingFilter.h"
#include "OverlapHandlingFilter.h"
#include "PayloadWithInvalidRtpTimeStampRejectingFilter.h"
#include "SequenceNumberBasedInvalidRtpTimeStampDetector.h"

#include "Media/Audio/AacAudioDecoder.h"
#include "Media/Audio/AudioInfoGeneratingFilter.h"
#include "Media/Audio/AudioPacketLossCompensationTriggerFilter.h"
#include "Media/Audio/AudioSampleSizeFilter.h"
#include "Media/Audio/IAudioConverterBuilder.h"
#include "Media/Audio/LinearToUlawPcmConversionFilter.h"
#include "Media/Audio/OpusAudioDecoder.h"
#include "Media/Audio/OpusAudioEncoder.h"
#include "Media/Audio/OpusAudioInfoReader.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/Audio/UlawToLinearPcmConversionFilter.h"
#include "Media/PayloadPipelineParameters.h"

#include "Common/Logging/LogLevel.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Pipeline/RequeueRequestHandlingFilter.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/Threading/TotalDurationBasedBufferSizeManager.h"
#include "Pipeline/TrivialRtpTimestampConversionStrategy.h"

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::MediaProtocol;
using pipeline::audio::Audio;
using Protocols = std::unordered_set<MediaProtocol>;

namespace {

// G.711 u-law telephone audio runs at 8000 samples per second.
constexpr uint64_t kUlawSampleRate = 8000;
// The sample rates that Opus encoders accept. 44100 Hz is not among them, so audio at that rate
// must be resampled before encoding.
const std::vector<Audio::SampleRate> kOpusSampleRates = {Audio::Hertz(48000), Audio::Hertz(24000), Audio::Hertz(16000),
                                                         Audio::Hertz(12000), Audio::Hertz(8000)};

// The separator is empty for the first entry, so one protocol prints without a comma and an empty
// set gives an empty string. The order is that of the unordered set and may vary.
std::string Joined(const Protocols& protocols) {
    std::ostringstream text;
    const char* separator = "";
    for (const auto protocol : protocols) {
        text << separator << protocol;
        separator = ", ";
    }
    return text.str();
}

// kPcmD and kPcmFloatD, which AudioMuteStrategy accepts, do not count here. As input they match no
// branch of CreateCodecFilters and end in its final failure.
bool IsLinearPcm(MediaProtocol protocol) {
    return protocol == MediaProtocol::kPcm || protocol == MediaProtocol::kPcmFloat;
}

// The span is the same constant that the Opus decoder is built with, so changing it affects the
// frames given to the encoder as well as the decoder.
uint64_t SamplesIn20Milliseconds(const Audio::SampleRate& rate) {
    return Audio::GetNumberOfSamplesPositive(OpusUtilities::kWebRtcOpusMaxEncodeFrameSize, rate);
}

}  // namespace

// opusUtilities_ is made once and shared by the Opus reader, decoder and encoder filters. The
// sample rate is kept as a bare number and wrapped in Hertz again where it is used.
AudioPipelineFiltersFactory::AudioPipelineFiltersFactory(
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
    const boost::optional<uint64_t>& audioFecRedundancyPercentage, const Audio::SampleRate& audioSampleRate,
    const boost::optional<system::BitsPerSecond>& desiredBitRate,
    const std::shared_ptr<const PayloadPipelineParameters>& parameters)
    : bufferFactory_(bufferFactory),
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
      logger_(logger),
      opusUtilities_(std::make_shared<OpusUtilities>(bufferFactory)),
      useDispatcher_(useDispatcher),
      dispatcherQueueSizeOverride_(dispatcherQueueSizeOverride),
      desiredBitRate_(desiredBitRate),
      audioFecRedundancyPercentage_(audioFecRedundancyPercentage),
      audioSampleRate_(audioSampleRate.value()),
      parameters_(parameters) {}

// An empty result means that input and output are the same format and the payload needs no codec
// work. A pair without a branch fails instead of returning an incomplete chain.
IPipelineFiltersFactory::Filters AudioPipelineFiltersFactory::CreateCodecFilters(
    const MediaProtocol& input, const Protocols& outputs, const pipeline::PayloadIdentifier& ssrc) const {
    TAVRIN_CHECK(!outputs.empty(),
                 "For encoding, at least one acceptable output protocol must be specified. Input protocol: ["
                     << input << "], SSRC: [" << ssrc.GetValue() << "]");
    // An unordered set has no defined first element, so with several acceptable outputs the choice
    // is arbitrary. Pass a single one where the result matters; AudioPipelineBuilder insists on
    // that.
    const MediaProtocol output = *outputs.begin();
    if (outputs.size() > 1) {
        TAVRIN_LOG(logger_, Info) << "Selected [" << output << "] from list of acceptable output protocols ["
                                  << Joined(outputs) << ". Input protocol: [" << input << "], SSRC: ["
                                  << ssrc.GetValue() << "]";
    }
    // The percentage is read in AppendOpusEncoder alone, so with another output it would have no
    // effect.
    TAVRIN_DEBUG_ASSERT(output == MediaProtocol::kOpus || !audioFecRedundancyPercentage_,
                        "[" << output << "] does not support FEC. The only audio codec that supports FEC is Opus.");
    if (useDispatcher_) {
        TAVRIN_LOG(logger_, Info)
            << "Selected ["
            << (dispatcherQueueSizeOverride_ ? *dispatcherQueueSizeOverride_ : kDefaultDispatcherQueueSize).count()
            << "us] as queue size for dispatcher thread filter";
    }
    // The dispatcher joins the chain first, or right after a u-law decoder.
    const auto dispatcher = [this](Filters* filters) {
        // Stays null when dispatching is off. AppendOpusDecoding takes null as the sign to leave
        // out the packet loss trigger.
        std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> thread;
        if (useDispatcher_) {
            thread = CreateDispatcher();
            filters->push_back(thread);
        }
        return thread;
    };
    // Must not return: the code after each call goes on as if the output were supported, so a
    // version that merely logged would build a wrong chain.
    const auto unsupportedOutput = [&output]() { TAVRIN_FAIL("Output protocol [" << output << "] is not supported"); };

    Filters filters;
    if (input == MediaProtocol::kOpus) {
        // Leaves before the dispatcher is added, so passing Opus through costs no extra thread.
        if (output == MediaProtocol::kOpus) {
            return filters;
        }
        if (output != MediaProtocol::kPcmu && output != MediaProtocol::kPcm) {
            unsupportedOutput();
        }
        // With a dispatcher, AppendOpusDecoding reads the delay subjects through parameters_.
        // Checking here reports a null pointer along with the protocols and SSRC; the pass-through
        // case above needs no parameters.
        TAVRIN_CHECK(!useDispatcher_ || parameters_,
                     "Concealing lost Opus packets needs the pipeline parameters. Input protocol: ["
                         << input << "], output protocol: [" << output << "], SSRC: [" << ssrc.GetValue() << "]");
        // The argument is evaluated before the call, so the dispatcher enters the list ahead of
        // the decoding filters and these run behind it.
        AppendOpusDecoding(dispatcher(&filters), &filters);
        if (output == MediaProtocol::kPcmu) {
            AppendUlawEncoding(&filters);
        }
        return filters;
    }
    if (input == MediaProtocol::kMp4aLatm) {
        if (output == MediaProtocol::kMp4aLatm) {
            return filters;
        }
        if (output != MediaProtocol::kPcmu && output != MediaProtocol::kPcm) {
            unsupportedOutput();
        }
        // The returned dispatcher is not needed here, since AAC decoding gets no packet loss
        // trigger.
        dispatcher(&filters);
        filters.push_back(
            std::make_shared<AacAudioDecoder>(bufferFactory_, payloadFactory_, logger_,
                                              std::make_shared<pipeline::TrivialRtpTimestampConversionStrategy>()));
        if (output == MediaProtocol::kPcmu) {
            AppendUlawEncoding(&filters);
        }
        return filters;
    }
    if (IsLinearPcm(input)) {
        if (IsLinearPcm(output)) {
            AppendConversion(output, false, &filters);
            // Copied to a local so that the callback holds the number and not the factory, which
            // the filter may outlive. The callback ignores its argument: the frame size follows
            // the configured rate.
            const uint64_t configuredRate = audioSampleRate_;
            filters.push_back(std::make_shared<AudioSampleSizeFilter>(
                bufferFactory_, payloadFactory_, logger_, output, [configuredRate](const Audio::SampleRate&) {
                    return SamplesIn20Milliseconds(Audio::Hertz(configuredRate));
                }));
            return filters;
        }
        if (output == MediaProtocol::kPcmu) {
            // No dispatcher is added on this path, even when useDispatcher_ is set.
            AppendUlawEncoding(&filters);
            return filters;
        }
        if (output != MediaProtocol::kOpus) {
            unsupportedOutput();
        }
        dispatcher(&filters);
        // Overlaps are cut first and gaps filled next, both before conversion, so that the
        // resampler and the encoder receive a continuous run of samples. The strategies go by RTP
        // time stamps and therefore work on payloads as they arrived, before the frames are
        // regrouped.
        filters.push_back(std::make_shared<OverlapHandlingFilter>(
            std::make_shared<RtpTimestampsBasedSpliceWithTruncateOverlapHandlingStrategy>(payloadFactory_, logger_)));
        filters.push_back(
            std::make_shared<GapHandlingFilter>(std::make_shared<RtpTimestampsBasedZeroFillGapHandlingStrategy>(
                bufferFactory_, payloadFactory_, audioSignalGeneratorFactory_, logger_)));
        AppendConversion(MediaProtocol::kPcm, true, &filters);
        // Here the frame size follows the rate passed to the callback, because the conversion
        // before it may settle on one of several Opus rates.
        filters.push_back(std::make_shared<AudioSampleSizeFilter>(bufferFactory_, payloadFactory_, logger_,
                                                                  MediaProtocol::kPcm, &SamplesIn20Milliseconds));
        AppendOpusEncoder(&filters);
        return filters;
    }
    if (input == MediaProtocol::kPcmu) {
        if (output == MediaProtocol::kPcmu) {
            return filters;
        }
        if (output == MediaProtocol::kPcm) {
            filters.push_back(std::make_shared<UlawToLinearPcmConversionFilter>(bufferFactory_));
            return filters;
        }
        if (output != MediaProtocol::kOpus) {
            unsupportedOutput();
        }
        // u-law is expanded ahead of the dispatcher, so the queue holds linear PCM and the
        // conversion and encoding run behind it.
        filters.push_back(std::make_shared<UlawToLinearPcmConversionFilter>(bufferFactory_));
        dispatcher(&filters);
        // No Opus rates are requested, as u-law audio normally comes at 8000 Hz, which is itself
        // an Opus rate.
        AppendConversion(MediaProtocol::kPcm, false, &filters);
        const uint64_t configuredRate = audioSampleRate_;
        filters.push_back(std::make_shared<AudioSampleSizeFilter>(
            bufferFactory_, payloadFactory_, logger_, MediaProtocol::kPcm, [configuredRate](const Audio::SampleRate&) {
                return SamplesIn20Milliseconds(Audio::Hertz(configuredRate));
            }));
        AppendOpusEncoder(&filters);
        return filters;
    }
    TAVRIN_FAIL("Input protocol [" << input << "] is not supported");
}

// Builds a filter that queues payloads and processes them on a dedicated thread. The queue is
// bounded by the total duration of its audio, not by a packet count: the override if there is one,
// else the default. Dropped packets are logged as warnings.
std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> AudioPipelineFiltersFactory::CreateDispatcher()
    const {
    const auto queueSize = dispatcherQueueSizeOverride_ ? *dispatcherQueueSizeOverride_ : kDefaultDispatcherQueueSize;
    auto builder = producerConsumerThreadFilterBuilderFactory_->CreateBuilder();
    builder.SetMaxMessagesToConsumeAtOnce(kMaxMessagesToConsumeAtOnce)
        .SetDroppedPacketLogLevel(logging::LogLevel::Warn)
        .SetQueueSizeManager(std::make_shared<pipeline::threading::TotalDurationBasedBufferSizeManager>(queueSize))
        .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
        .AddTag("Audio");
    return builder.BuildFilter();
}

// The order matters. The packet loss trigger predicts the next due time from sample count and
// rate, so the audio information has to be generated before it; the decoder comes last because it
// has to receive the triggers as well as the packets.
void AudioPipelineFiltersFactory::AppendOpusDecoding(
    const std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>& dispatcher, Filters* filters) const {
    filters->push_back(std::make_shared<AudioInfoGeneratingFilter>(
        bufferFactory_, payloadFactory_, std::make_shared<OpusAudioInfoReader>(opusUtilities_), logger_));
    // Placed ahead of the trigger, so that a payload rejected for its RTP time stamp does not move
    // the prediction.
    filters->push_back(std::make_shared<PayloadWithInvalidRtpTimeStampRejectingFilter>(
        std::make_shared<SequenceNumberBasedInvalidRtpTimeStampDetector>(MediaProtocol::kOpus,
                                                                         kInvalidRtpTimeStampWindowSize),
        logger_));
    if (dispatcher) {
        // parameters_ is dereferenced without a test. CreateCodecFilters guarantees that it is set
        // whenever a dispatcher is passed in.
        const auto trigger = AudioPacketLossCompensationTriggerFilter::CreateAudioPacketLossCompensationTriggerFilter(
            parameters_->playoutDelaySubject, parameters_->orderingBufferDurationSubject, timerFactory_, timeProvider_,
            eventHandlerFactory_, payloadFactory_, controlPacketFactory_, logger_);
        // Wraps the trigger filter and gives it the dispatcher's payload processor, the route by
        // which a request raised on timer expiry gets back into the chain.
        filters->push_back(pipeline::RequeueRequestHandlingFilter::CreateRequeueRequestHandlingFilter(
            trigger, dispatcher->GetPayloadProcessorDispatcher()));
    }
    filters->push_back(std::make_shared<OpusAudioDecoder>(OpusUtilities::kWebRtcOpusMaxEncodeFrameSize,
                                                          MediaProtocol::kPcm, bufferFactory_, payloadFactory_,
                                                          opusUtilities_, audioSignalGeneratorFactory_, logger_));
}

// Adds whatever filters the converter builder considers necessary to reach the output format. With
// toOpusRates false no target sample rate is set.
void AudioPipelineFiltersFactory::AppendConversion(MediaProtocol output, bool toOpusRates, Filters* filters) const {
    const auto builder = audioConverterBuilderFactory_->Create();
    builder->WithOutputMediaProtocol(output);
    if (toOpusRates) {
        // Asks for 48000 Hz but names the other Opus rates as acceptable too, so the converter
        // need not resample audio that is already at, say, 16000 Hz.
        builder->WithOutputAudioSampleRate(Audio::Hertz(48000)).WithAcceptableOutputAudioSampleRates(kOpusSampleRates);
    }
    const auto conversion = builder->BuildConversionFilters();
    // The conversion may consist of several filters; inserting the whole range at the end keeps
    // their order.
    filters->insert(filters->end(), conversion.begin(), conversion.end());
}

// Reduces the audio to mono at 8000 Hz in kPcm form and then encodes it. The conversion has to
// come first because the u-law filter changes the sample format and does no resampling or mixing
// here; float input is also turned into kPcm by it.
void AudioPipelineFiltersFactory::AppendUlawEncoding(Filters* filters) const {
    const auto builder = audioConverterBuilderFactory_->Create();
    builder->WithOutputMediaProtocol(MediaProtocol::kPcm)
        .WithOutputAudioChannels(pipeline::audio::AudioChannels::kMono)
        .WithOutputAudioSampleRate(Audio::Hertz(kUlawSampleRate));
    const auto conversion = builder->BuildConversionFilters();
    filters->insert(filters->end(), conversion.begin(), conversion.end());
    filters->push_back(std::make_shared<LinearToUlawPcmConversionFilter>(bufferFactory_));
}

void AudioPipelineFiltersFactory::AppendOpusEncoder(Filters* filters) const {
    const auto encoder = std::make_shared<OpusAudioEncoder>(bufferFactory_, payloadFactory_, opusUtilities_, logger_);
    // Without a desired bit rate the encoder keeps its own setting.
    if (desiredBitRate_) {
        encoder->SetBitRate(desiredBitRate_->GetValue());
    }
    // The redundancy percentage is given to the encoder as an expected packet loss, the figure by
    // which Opus decides how much in-band FEC to spend. At 0 the call is still made; it is skipped
    // just when no percentage was set.
    if (audioFecRedundancyPercentage_) {
        encoder->SetPacketLossPercent(*audioFecRedundancyPercentage_);
    }
    filters->push_back(encoder);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
