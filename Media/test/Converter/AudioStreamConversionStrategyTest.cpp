// Audio conversions as the default lookup makes them: a stream's PCM, u-law or Opus payloads re-encoded
// into a new RTP stream, checked against GStreamer's Opus depacketizer and decoder and ffmpeg's u-law.
#include "Media/Converter/AudioStreamConversionStrategy.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/Audio/AudioPipelineBuilder.h"
#include "Media/Audio/AudioPipelineFiltersFactory.h"
#include "Media/Audio/NullAudioConverterBuilder.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Converter/AudioConverter.h"
#include "Media/InvalidRtpTimeStampDetectorFactory.h"
#include "MediaTest/VideoConversionTestServices.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {
namespace converter {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;

// The SSRC of each input stream that MakeInput describes, of the payloads PublishAudio sends and
// of the headers RtpStream writes. The expected SDP lines, the expected builder calls and the
// default label line spell out 1234 as text, so a change here has to be made there too.
constexpr uint32_t kSsrc = 1234;

// Audio conversions wired as the media object factory wires them: the audio pipeline builder over the capture
// pipeline builder, with the converter builder that leaves the sample rate as it is.
struct AudioConversionTestServices : tavrin::media::test::VideoConversionTestServices {
    using AudioBuilderFactory = generic::TrivialFactory<
        audio::AudioPipelineBuilder, audio::IAudioPipelineBuilder,
        meta::TypeList<std::shared_ptr<IPayloadPipelineBuilderFactory>, std::shared_ptr<const memory::BufferFactory>,
                       std::shared_ptr<pipeline::PayloadFactory>,
                       std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>,
                       std::shared_ptr<const generic::IFactory<audio::IAudioConverterBuilder, meta::TypeList<>>>,
                       std::shared_ptr<audio::IAudioSignalGeneratorFactory>,
                       std::shared_ptr<InvalidRtpTimeStampDetectorFactory>, std::shared_ptr<network::ITimerFactory>,
                       std::shared_ptr<environment::ITimeProvider>, std::shared_ptr<event::EventHandlerFactory>,
                       std::shared_ptr<pipeline::ControlPacketFactory>, std::shared_ptr<observable::ObservableFactory>,
                       std::shared_ptr<logging::Logger>>,
        meta::TypeList<>>;
    using NullConverterBuilders =
        generic::TrivialFactory<audio::NullAudioConverterBuilder, audio::IAudioConverterBuilder, meta::TypeList<>,
                                meta::TypeList<>>;

    // Builds the strategy under test from the shared services, with the output protocol, RTP
    // payload type and clock rate of one conversion. When builders is null the real audio pipeline
    // builders are used; a test passes a recording factory instead to see what the strategy asks
    // of the pipeline.
    std::shared_ptr<AudioStreamConversionStrategy> Strategy(
        MediaProtocol output, uint32_t payloadType, uint64_t clockRate,
        const std::shared_ptr<AudioStreamConversionStrategy::AudioPipelineBuilderFactory>& builders = nullptr) const {
        return std::make_shared<AudioStreamConversionStrategy>(
            output, payloadType, clockRate, audioConverter, streams.streamManager, streamAdapterFactory,
            streams.disposableFactory, sdpReaderWriter, timeProvider, payloadFactory, senderReports, bufferFactory,
            builders ? builders : audioBuilders, parameters, observers, logger);
    }

    // Both members are built by default initializers, which run after the base class is complete.
    // That is why they can take streams, payloadFactory, capture and the other services from it
    // without a constructor here.
    std::shared_ptr<AudioConverter> audioConverter =
        std::make_shared<AudioConverter>(streams.disposableFactory, payloadFactory, bufferFactory,
                                         payloadPipelineFactory, renderDeviceFactory, eventHandlerFactory, logger);
    std::shared_ptr<AudioBuilderFactory> audioBuilders = std::make_shared<AudioBuilderFactory>(
        capture, bufferFactory, payloadFactory, threads, std::make_shared<NullConverterBuilders>(),
        std::make_shared<audio::SilenceAudioSignalGeneratorFactory>(bufferFactory),
        std::make_shared<InvalidRtpTimeStampDetectorFactory>(), std::make_shared<tavrin::test::ManualTimerFactory>(),
        timeProvider, eventHandlerFactory,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, timeProvider), observables,
        logger);
};

// An audio pipeline builder that writes down what it is told, in order, and leaves the building to a real one.
class RecordingAudioPipelineBuilder final : public audio::IAudioPipelineBuilder {
public:
    // Each setter returns this recorder and not what the wrapped builder returns, so that a chain
    // of calls keeps passing through the recorder. Returning the inner builder would lose each
    // call after the first one in a chain.
    explicit RecordingAudioPipelineBuilder(const std::shared_ptr<audio::IAudioPipelineBuilder>& builder)
        : builder_(builder) {}

    // The protocols come in an unordered set, so with several of them the order in the record
    // would be unspecified. The expected strings stay stable because each conversion in the tests
    // asks for a single output protocol.
    IPayloadPipelineBuilder& WithOutputMediaProtocols(const std::unordered_set<MediaProtocol>& protocols) override {
        for (const auto protocol : protocols) {
            calls_ << "output " << protocol << ";";
        }
        builder_->WithOutputMediaProtocols(protocols);
        return *this;
    }
    IPayloadPipelineBuilder& WithInputMediaProtocol(const MediaProtocol& protocol) override {
        calls_ << "input " << protocol << ";";
        builder_->WithInputMediaProtocol(protocol);
        return *this;
    }
    IPayloadPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override {
        calls_ << "ssrc " << ssrc.GetValue() << ";";
        builder_->WithMediaSsrc(ssrc);
        return *this;
    }
    IPayloadPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override {
        calls_ << "sink;";
        builder_->WithSink(sink);
        return *this;
    }
    IPayloadPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override {
        calls_ << "source;";
        builder_->WithSource(source);
        return *this;
    }
    IPayloadPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override {
        calls_ << "parameters;";
        builder_->WithParameters(parameters);
        return *this;
    }
    IPayloadPipelineBuilder& WithPipelineObserver(const std::shared_ptr<IPayloadPipelineObserver>& observer) override {
        calls_ << "observer;";
        builder_->WithPipelineObserver(observer);
        return *this;
    }
    // From this setter down to WithPreAndPostRollProcessing a call is written down but not passed
    // on to the wrapped builder. None of the expected strings contains these entries, so a
    // conversion that began to use one of them would show up as a difference in the calls.
    IPayloadPipelineBuilder& WithSynchronizationService(const std::shared_ptr<ISynchronizationService>&) override {
        calls_ << "synchronization;";
        return *this;
    }
    IPayloadPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>&) override {
        calls_ << "telemetry;";
        return *this;
    }
    IPayloadPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode&) override {
        calls_ << "decode mode;";
        return *this;
    }
    IPayloadPipelineBuilder& WithoutDispatcher() override {
        calls_ << "no dispatcher;";
        return *this;
    }
    IPayloadPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds&) override {
        calls_ << "queue size;";
        return *this;
    }
    IPayloadPipelineBuilder& WithoutLateOrEarlyPacketDropping() override {
        calls_ << "no late or early dropping;";
        return *this;
    }
    IPayloadPipelineBuilder& WithoutOverlapOrGapHandling() override {
        calls_ << "no overlap or gap handling;";
        return *this;
    }
    IPayloadPipelineBuilder& WithPreAndPostRollProcessing() override {
        calls_ << "pre and post roll;";
        return *this;
    }
    // The value is recorded in bits per second, whereas the SDP cap is in kilobits:
    // x-google-max-bitrate=40 appears as "bit rate 40000;".
    IAudioPipelineBuilder& WithDesiredBitRateInBitsPerSecond(const system::BitsPerSecond& bitRate) override {
        calls_ << "bit rate " << bitRate.GetValue() << ";";
        builder_->WithDesiredBitRateInBitsPerSecond(bitRate);
        return *this;
    }
    IAudioPipelineBuilder& WithAudioChannels(const pipeline::audio::AudioChannels& channels) override {
        calls_ << "channels " << channels << ";";
        builder_->WithAudioChannels(channels);
        return *this;
    }
    IAudioPipelineBuilder& WithAudioSampleRate(const pipeline::audio::Audio::SampleRate& sampleRate) override {
        calls_ << "rate " << sampleRate.value() << ";";
        builder_->WithAudioSampleRate(sampleRate);
        return *this;
    }
    IAudioPipelineBuilder& WithAudioFecRedundancyPercentage(const uint64_t& percentage) override {
        calls_ << "fec " << percentage << ";";
        builder_->WithAudioFecRedundancyPercentage(percentage);
        return *this;
    }
    // The entry is written before the real build starts, so it is in the record even if the build
    // throws. Each expected string ends with it, which also proves that nothing is set on the
    // builder after the build.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override {
        calls_ << "build;";
        return builder_->BuildPayloadPipeline();
    }

    std::string Calls() const { return calls_.str(); }

private:
    const std::shared_ptr<audio::IAudioPipelineBuilder> builder_;
    // Mutable because BuildPayloadPipeline is const in the interface and still has to add its
    // entry.
    mutable std::ostringstream calls_;
};

// Wraps each builder the real factory makes and holds on to the latest. Sharing ownership keeps
// the record readable after the strategy has let go of its builder.
class RecordingAudioPipelineBuilderFactory final : public AudioStreamConversionStrategy::AudioPipelineBuilderFactory {
public:
    explicit RecordingAudioPipelineBuilderFactory(
        const std::shared_ptr<AudioStreamConversionStrategy::AudioPipelineBuilderFactory>& factory)
        : factory_(factory) {}

    // Replaces the previous recorder, so one factory can serve several conversions in turn and
    // LastCalls then speaks of the latest. The method is const in the factory interface, hence the
    // mutable last_.
    std::shared_ptr<audio::IAudioPipelineBuilder> Create() const override {
        last_ = std::make_shared<RecordingAudioPipelineBuilder>(factory_->Create());
        return last_;
    }

    // An empty string means that no builder was created at all, which no expected call string
    // matches.
    std::string LastCalls() const { return last_ ? last_->Calls() : std::string(); }

private:
    const std::shared_ptr<AudioStreamConversionStrategy::AudioPipelineBuilderFactory> factory_;
    mutable std::shared_ptr<RecordingAudioPipelineBuilder> last_;
};

// 440 Hz under a slow swell, so that one delay lines a decoded signal up with it.
std::vector<int16_t> Tone(uint64_t rate, size_t samples) {
    // Sample i is taken at time i / rate, so tones made at different rates are the same wave in
    // time and can stand in for each other as references. The swell moves the amplitude between
    // 0.3 and 0.9 of 16000, that is 4800 to 14400, well inside 16 bits. A plain sine would match
    // almost equally well at each whole period, about every 109 samples at 48 kHz.
    std::vector<int16_t> tone(samples);
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(rate);
        tone[i] = static_cast<int16_t>(
            std::lround(16000 * (0.6 + 0.3 * std::sin(2 * M_PI * 1.5 * t)) * std::sin(2 * M_PI * 440 * t)));
    }
    return tone;
}

// A buffer may be split into several segments; they are joined in order, so callers can treat the
// media as one run of bytes.
std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes;
    for (const auto& segment : buffer.GetSegments()) {
        bytes.append(reinterpret_cast<const char*>(segment.data), segment.length);
    }
    return bytes;
}

// Reads 16-bit samples in the host's byte order, which agrees with the s16le files of ffmpeg and
// GStreamer on a little-endian machine. An odd last byte is dropped: 5 bytes give 2 samples.
// Copying with memcpy avoids reading the string through a misaligned int16_t pointer.
std::vector<int16_t> SamplesOf(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The best normalised correlation of decoded against source over delays up to 2000 samples, and the
// signal-to-noise ratio at that delay.
struct Match {
    size_t delay = 0;
    // Stays 0 when no delay gives a positive correlation, so the callers' lower bounds fail on
    // silence or on an empty decode.
    double correlation = 0;
    double snrDecibels = 0;
};

// The range [begin, end) indexes source, and decoded is read delay samples later. The loop checks
// the bound of decoded alone, so the caller must keep end within source. A decode that is too
// short shortens the sums instead of failing. The 2000 delays cover about 42 ms at 48 kHz and 250
// ms at 8 kHz.
Match BestMatch(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded, size_t begin, size_t end) {
    Match best;
    for (size_t delay = 0; delay < 2000; ++delay) {
        double product = 0;
        double sourceEnergy = 0;
        double decodedEnergy = 0;
        double noise = 0;
        for (size_t i = begin; i < end && i + delay < decoded.size(); ++i) {
            const double s = source[i];
            const double d = decoded[i + delay];
            product += s * d;
            sourceEnergy += s * s;
            decodedEnergy += d * d;
            noise += (s - d) * (s - d);
        }
        // Dividing by both energies makes the result independent of loudness, while the noise sum
        // is not. A decode at exactly half the amplitude has correlation 1, yet its noise is a
        // quarter of the source energy, which gives about 6 dB. The small term keeps an empty or
        // silent window from dividing by zero; its correlation is then 0.
        const double correlation = product / std::sqrt(sourceEnergy * decodedEnergy + 1e-9);
        // The strict comparison keeps the smallest delay among equal ones, and silence never
        // replaces the initial result.
        if (correlation > best.correlation) {
            best = {delay, correlation, 10 * std::log10(sourceEnergy / (noise + 1e-9))};
        }
    }
    return best;
}

// RTP packets framed as RFC 4571 does (a 16-bit length before each).
std::string RtpStream(const std::vector<std::shared_ptr<Payload>>& packets, uint8_t payloadType) {
    std::string stream;
    for (const auto& packet : packets) {
        const std::string payload = BytesOf(*packet->GetMediaData());
        // The length covers the 12-byte RTP header and the payload but not its own two bytes, as
        // RFC 4571 asks. A payload of 160 bytes gives 172, written as 0x00 0xAC. With 16 bits the
        // largest payload that can be framed is 65523 bytes.
        const size_t length = 12 + payload.size();
        // The casts keep the low 16 and 32 bits, the widths of the RTP fields, so larger counters
        // wrap around as they do on the wire.
        const auto sequenceNumber = static_cast<uint16_t>(packet->GetSequenceNumber());
        const auto timeStamp = static_cast<uint32_t>(packet->GetRtpTimeStamp());
        // Two length bytes and then the fixed RTP header, each field with its high byte first.
        // 0x80 is RTP version 2 without padding, extension or contributing sources. The payload
        // type fills its byte alone, so the marker bit stays clear for types below 128.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    payloadType,
                                    static_cast<uint8_t>(sequenceNumber >> 8),
                                    static_cast<uint8_t>(sequenceNumber),
                                    static_cast<uint8_t>(timeStamp >> 24),
                                    static_cast<uint8_t>(timeStamp >> 16),
                                    static_cast<uint8_t>(timeStamp >> 8),
                                    static_cast<uint8_t>(timeStamp),
                                    static_cast<uint8_t>(kSsrc >> 24),
                                    static_cast<uint8_t>(kSsrc >> 16),
                                    static_cast<uint8_t>(kSsrc >> 8),
                                    static_cast<uint8_t>(kSsrc)};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(payload);
    }
    return stream;
}

// Power of one frequency over [begin, end) of a signal (Goertzel).
double PowerAt(const std::vector<int16_t>& samples, size_t begin, size_t end, double frequency, double rate) {
    // A two-step recurrence tuned to the one frequency, far cheaper than a whole transform. For
    // 440 Hz at 8000 Hz the coefficient is about 1.88. The result grows with the length of the
    // range, so powers can be compared only when they are taken over the same range.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude from the last two states; the phase drops out, so a decoder's delay
    // does not disturb the measure.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// How far 440 Hz stands above other tones, among them the ones a wrong sample rate would shift it to.
double ToneDominance(const std::vector<int16_t>& samples, double rate) {
    // The first and last tenth are left out, so that the start and the end of the decode do not
    // smear power over other frequencies.
    const size_t begin = samples.size() / 10;
    const size_t end = samples.size() - begin;
    // Starting at 1 avoids a division by zero: a silent or empty signal gives 0 and fails the
    // caller's bound.
    double other = 1.0;
    // A mix-up between 8 and 48 kHz moves the tone by a factor of six: 440 / 6 is about 73.3 Hz
    // and 440 * 6 is 2640 Hz. Both are in the list, so such a signal would make the ratio fall far
    // below 1.
    for (const double frequency : {73.3, 220.0, 660.0, 1000.0, 2000.0, 2640.0}) {
        other = std::max(other, PowerAt(samples, begin, end, frequency, rate));
    }
    return PowerAt(samples, begin, end, 440.0, rate) / other;
}

// The inverse of SamplesOf: the samples as bytes in the host's order, ready for PublishAudio or
// for a raw PCM file.
std::string Raw(const std::vector<int16_t>& samples) {
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t));
}

// The Opus RTP payloads through our Opus-to-PCM chain, without its thread; the samples in order and their rate.
// The encoder narrows the band mid-stream; decoding at one rate lines the decodes up.
std::vector<int16_t> OurDecode(const AudioConversionTestServices& services,
                               const std::vector<std::shared_ptr<Payload>>& packets, uint64_t* rate) {
    // Sets the playback rate in the environment for the length of the function. The object is
    // declared before the filter factory and so destroyed after it and the filters, which means
    // the variable is set during their whole life, and it is removed on each way out.
    struct PlaybackRate {
        PlaybackRate() { setenv("TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE", "48000", 1); }
        ~PlaybackRate() { unsetenv("TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE"); }
    } playbackRate;
    const audio::AudioPipelineFiltersFactory factory(
        services.bufferFactory, services.payloadFactory, services.threads,
        std::make_shared<AudioConversionTestServices::NullConverterBuilders>(),
        std::make_shared<audio::SilenceAudioSignalGeneratorFactory>(services.bufferFactory),
        std::make_shared<InvalidRtpTimeStampDetectorFactory>(), std::make_shared<tavrin::test::ManualTimerFactory>(),
        services.timeProvider, services.eventHandlerFactory,
        std::make_shared<pipeline::ControlPacketFactory>(services.bufferFactory, services.payloadFactory,
                                                         services.timeProvider),
        services.observables, services.logger, false, boost::none, boost::none, pipeline::audio::Audio::Hertz(48000),
        boost::none, nullptr);
    // The codec filters come in the order in which the payloads have to pass through them, from
    // Opus to PCM. The loop below plays the part of the pipeline and carries the output of each
    // filter to the next.
    const auto filters =
        factory.CreateCodecFilters(MediaProtocol::kOpus, {MediaProtocol::kPcm}, pipeline::PayloadIdentifier(kSsrc));
    std::vector<int16_t> samples;
    *rate = 0;
    for (const auto& packet : packets) {
        // What Received collects has the media type kRtp. Each packet is therefore rebuilt as an
        // audio payload with a presentation time stamp, and its time stamp is copied to the local
        // one, before it enters the decoding filters.
        std::vector<std::shared_ptr<Payload>> stage{
            pipeline::PayloadBuilder(packet)
                .WithMediaType(pipeline::MediaType::kAudio)
                .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                .WithLocalTimeStamp(packet->GetTimeStamp())
                .BuildPayload()};
        // One payload may become none, one or several in a filter, so each step works on a list.
        // If a filter holds a packet back, the list runs empty and the later filters are simply
        // not called for that packet.
        for (const auto& filter : filters) {
            std::vector<std::shared_ptr<Payload>> next;
            for (const auto& payload : stage) {
                // The callback writes to a local list by reference, so this works for filters that
                // deliver before ApplyFilter returns. A filter that handed its output to another
                // thread could not be run this way.
                filter->ApplyFilter(payload, [&next](const std::shared_ptr<Payload>& out) { next.push_back(out); });
            }
            stage = std::move(next);
        }
        for (const auto& payload : stage) {
            EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kPcm);
            // All the samples go into one vector, so they must share one rate; a change midway
            // would shift the later part and spoil the match against the tone. The rate stays 0
            // when no PCM came out, which the caller checks.
            EXPECT_TRUE(*rate == 0 || *rate == payload->GetPayloadInfo().GetAudioInfo().sampleRate);
            *rate = payload->GetPayloadInfo().GetAudioInfo().sampleRate;
            const auto pcm = SamplesOf(BytesOf(*payload->GetMediaData()));
            samples.insert(samples.end(), pcm.begin(), pcm.end());
        }
    }
    return samples;
}

// The threads of this process.
size_t Threads() {
    // Linux lists each thread of a process as one entry under /proc/self/task. The count covers
    // the threads of the whole process, so it has meaning only when set against an earlier count.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// What leaves a converted stream, from whichever thread. The listeners share what they collect, so that
// a delivery already under way when the registrations go still finds it.
class Received {
public:
    // Registers both listeners at once. The lambdas hold a copy of the shared state and not of
    // this object, so a callback that is still running while the object is destroyed has a valid
    // mutex and valid lists.
    explicit Received(const std::shared_ptr<webrtc::IStreamSubscription>& output)
        : rtp_(output->RegisterRtpMessageHandler(
              [state = state_](const std::shared_ptr<Payload>& packet) {
                  std::lock_guard<std::mutex> lock(state->mutex);
                  // Payloads of other media types are accepted but not collected, so the packet
                  // counts the tests wait for are counts of RTP packets.
                  if (packet->GetMediaType() == pipeline::MediaType::kRtp) {
                      state->packets.push_back(packet);
                  }
                  return true;
              },
              "test")),
          reports_(output->RegisterSenderReportHandler(
              [state = state_](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                  std::lock_guard<std::mutex> lock(state->mutex);
                  state->reportSsrcs.push_back(report->GetSenderSsrc().ssrcIdentifier);
                  return true;
              })) {}

    // Returns a copy made under the lock, so that a test can walk through it while deliveries go
    // on. Each call is a fresh snapshot, and two calls in a row may differ in size.
    std::vector<std::shared_ptr<Payload>> Packets() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->packets;
    }
    std::vector<uint32_t> ReportSsrcs() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->reportSsrcs;
    }
    // The media bytes of every packet, in order.
    std::string Media() const {
        // Goes through Packets() without taking the lock itself. The mutex is not recursive, so
        // holding it here would deadlock.
        std::string bytes;
        for (const auto& packet : Packets()) {
            bytes += BytesOf(*packet->GetMediaData());
        }
        return bytes;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Payload>> packets;
        std::vector<uint32_t> reportSsrcs;
    };
    // Must stay declared before the two registrations: members are initialized in this order, and
    // the lambdas made for rtp_ and reports_ copy this pointer.
    const std::shared_ptr<State> state_ = std::make_shared<State>();
    // Destroying this object disposes of the registrations, which is how the tests stop listening.
    std::unique_ptr<disposable::IDisposable> rtp_;
    std::unique_ptr<disposable::IDisposable> reports_;
};

// Gives each test one input stream and the tools around it. MakeInput has to run first, because
// PublishAudio sends through origin_ and the conversions subscribe to input_. Convert strings the
// steps together for tests that need nothing but the packets.
class AudioStreamConversionStrategyTest : public ::testing::Test {
protected:
    // An input stream of one section: the payload types 96, 97... (or from firstPayloadType on) carry the given
    // rtpmap names in order.
    void MakeInput(const std::vector<std::string>& rtpmaps, const std::string& extraLines = "a=ssrc:1234 label:L\n",
                   const std::string& origination = "get-user-media", unsigned firstPayloadType = 96) {
        // Builds the format list of the m= line and the rtpmap lines side by side. For
        // {"PCMU/8000", "opus/48000/2"} they are " 96 97" and the lines "a=rtpmap:96 PCMU/8000"
        // and "a=rtpmap:97 opus/48000/2".
        std::string formats;
        std::string lines;
        for (size_t index = 0; index < rtpmaps.size(); ++index) {
            const std::string payloadType = std::to_string(firstPayloadType + index);
            formats += " " + payloadType;
            lines += "a=rtpmap:" + payloadType + " " + rtpmaps[index] + "\n";
        }
        // Replaces the stream of an earlier call. The cname line is written in each case, while
        // the label depends on extraLines, and the origination line is what marks a stream as
        // captured.
        origin_ = services_.streams.streamManager->CreateStream(services_.streams.Read(
            webrtc::test::StreamTestServices::SessionLines() + "m=audio 9 RTP/AVPF" + formats + "\n" + lines +
            "a=x-sdp-origination:" + origination + "\na=ssrc:" + std::to_string(kSsrc) + " cname:abc\n" + extraLines));
        input_ = services_.streams.streamManager->SubscribeToStream(origin_);
    }

    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& rtpmap, unsigned payloadType,
                                                   const std::string& extraLines = "") {
        const auto sdp = services_.streams.Read(
            webrtc::test::StreamTestServices::SessionLines() + "m=audio 9 RTP/AVPF " + std::to_string(payloadType) +
            "\na=rtpmap:" + std::to_string(payloadType) + " " + rtpmap + "\n" + extraLines);
        // The parsed SDP is kept here in addition to the section that is returned. Tests that
        // check the release of a conversion, or that run several in turn, clear sdps_ so that it
        // holds nothing from the one before.
        sdps_.push_back(sdp);
        return sdp->GetSdpMedias().front();
    }

    std::string Described(const std::shared_ptr<webrtc::IStreamSubscription>& output) const {
        std::string text;
        EXPECT_TRUE(services_.sdpReaderWriter->TryToString(*output->GetSdp(), &text));
        return text;
    }

    // Publishes samples on the input as payloads of frame samples each, in the given protocol (16-bit PCM or
    // u-law bytes).
    void PublishAudio(MediaProtocol protocol, const std::string& bytes, size_t bytesPerSample, uint64_t rate,
                      size_t frame) {
        // Only whole frames are published. Two seconds at 48 kHz are 96000 samples, which in
        // frames of 1024 make 93 payloads with 95232 samples; the remaining 768 are left out.
        const size_t frameBytes = frame * bytesPerSample;
        for (size_t offset = 0, index = 0; offset + frameBytes <= bytes.size(); offset += frameBytes, ++index) {
            pipeline::audio::AudioPayloadInfo info;
            info.channels = pipeline::audio::AudioChannels::kMono;
            info.sampleRate = rate;
            info.samples = frame;
            auto buffer = services_.bufferFactory->CreateBuffer(frameBytes, frameBytes);
            std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data() + offset, frameBytes);
            // The index of the frame's first sample drives both clocks: it is the RTP time stamp
            // itself, and scaled to microseconds it is added to a start of 5000000. At 8000 Hz
            // with frames of 160, the second payload has RTP time stamp 160, time stamp 5020000
            // and duration 20000. Deriving each time from the running index keeps rounding from
            // adding up when a frame is not a whole number of microseconds.
            const uint64_t sample = offset / bytesPerSample;
            origin_->PublishRtpMessage(
                pipeline::PayloadBuilder()
                    .WithMediaType(pipeline::MediaType::kAudio)
                    .WithMediaProtocol(protocol)
                    .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
                    .WithSequenceNumber(index + 1)
                    .WithRtpTimeStamp(sample)
                    .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(5000000 + sample * 1000000 / rate)))
                    .WithDuration(Payload::Duration(static_cast<int64_t>(frame * 1000000 / rate)))
                    .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc))
                    .WithPayloadInfo(pipeline::PayloadInfo(info))
                    .BuildPayload());
        }
    }

    // One conversion of the bytes, published in payloads of frame samples, until packets RTP packets left it.
    std::vector<std::shared_ptr<Payload>> Convert(const std::string& inputRtpmap, MediaProtocol inputProtocol,
                                                  MediaProtocol output, uint32_t payloadType, uint64_t clockRate,
                                                  const std::string& bytes, size_t bytesPerSample, uint64_t rate,
                                                  size_t frame, size_t packets) {
        MakeInput({inputRtpmap});
        // The printed name of the protocol serves as the codec name of the rtpmap, so the sections
        // agree with the strategy, for example "opus/8000".
        const std::string codec = ::testing::PrintToString(output) + "/" + std::to_string(clockRate);
        auto converted = services_.Strategy(output, payloadType, clockRate)
                             ->Convert(input_, services_.dispatcher, Media(codec, payloadType),
                                       Media(codec, payloadType), services_.logger);
        // The checks in this helper are EXPECT and not ASSERT, because GoogleTest's ASSERT macros
        // can be used only in functions that return void.
        EXPECT_NE(converted, input_);
        // Listens before the first payload is published, so that no early packet is missed.
        Received received(converted);
        PublishAudio(inputProtocol, bytes, bytesPerSample, rate, frame);
        // The conversion delivers from other threads, so the result is awaited. The condition is a
        // minimum, and more packets than asked for may be returned.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return received.Packets().size() >= packets; }))
            << received.Packets().size() << " of " << packets;
        for (const auto& packet : received.Packets()) {
            EXPECT_EQ(packet->GetPayloadInfo().GetRtpInfo().type, payloadType);
            EXPECT_EQ(packet->GetMediaProtocol(), output);
        }
        return received.Packets();
    }

    // 16-bit samples that ffmpeg decoded from a file of the given format.
    std::vector<int16_t> FfmpegDecoded(const std::string& name, const std::vector<std::string>& inputFormat,
                                       uint64_t rate) {
        std::vector<std::string> command{"ffmpeg", "-v", "error"};
        // ffmpeg applies options to the file that follows them, so the input format has to stand
        // before -i. Raw u-law has no header, and its format, rate and channel count must be given
        // this way.
        command.insert(command.end(), inputFormat.begin(), inputFormat.end());
        command.insert(command.end(), {"-i", scratch_.File(name), "-f", "s16le", "-ac", "1", "-ar",
                                       std::to_string(rate), "-y", scratch_.File(name + ".pcm")});
        const auto decoded = tavrin::test::ExternalProcess::Run(command);
        EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
        return SamplesOf(scratch_.ReadFile(name + ".pcm"));
    }

    // Declared first and so destroyed last: the subscription, the origin and the SDPs are gone
    // before the services they were made from.
    AudioConversionTestServices services_;
    tavrin::test::ScratchDirectory scratch_{"audio-conversion"};
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
    std::shared_ptr<webrtc::IStreamOrigin> origin_;
    std::shared_ptr<webrtc::IStreamSubscription> input_;
};

// Compares the whole SDP text, so an extra, missing or moved line fails. The rows vary what may
// differ: the label, which appears only when the input has one, and the payload type, codec and
// clock rate, which come from the conversion and not from the input.
TEST_F(AudioStreamConversionStrategyTest, TheNewStreamIsDescribedByOneSectionUnderTheInputsSsrc) {
    struct Row {
        const char* name;
        std::string inputRtpmap;
        std::string extraLines;
        MediaProtocol output;
        uint32_t payloadType;
        uint64_t clockRate;
        std::string head;
        std::string labelLine;
    };
    const std::vector<Row> rows = {
        {"PCM to Opus without a label", "PCM/48000", "", MediaProtocol::kOpus, 111, 48000,
         "m=audio 2 RTP/AVPF 111\na=mid:audio\na=rtpmap:111 opus/48000\n", ""},
        {"PCM to Opus with a label", "PCM/48000", "a=ssrc:1234 label:L\n", MediaProtocol::kOpus, 111, 48000,
         "m=audio 2 RTP/AVPF 111\na=mid:audio\na=rtpmap:111 opus/48000\n", "a=ssrc:1234 label:L\n"},
        {"PCM to u-law", "PCM/8000", "", MediaProtocol::kPcmu, 0, 8000,
         "m=audio 2 RTP/AVPF 0\na=mid:audio\na=rtpmap:0 PCMU/8000\n", ""},
        {"u-law to Opus", "PCMU/8000", "", MediaProtocol::kOpus, 111, 8000,
         "m=audio 2 RTP/AVPF 111\na=mid:audio\na=rtpmap:111 opus/8000\n", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MakeInput({row.inputRtpmap}, row.extraLines);
        const std::string codec = ::testing::PrintToString(row.output) + "/" + std::to_string(row.clockRate);
        auto output = services_.Strategy(row.output, row.payloadType, row.clockRate)
                          ->Convert(input_, services_.dispatcher, Media(codec, row.payloadType),
                                    Media(codec, row.payloadType), services_.logger);
        // Getting the input back would mean that nothing was converted, and the checks below would
        // then describe the wrong stream.
        ASSERT_NE(output, input_);
        // Exactly these lines, in this order: no session-level lines and no channel count.
        EXPECT_EQ(Described(output), row.head +
                                         "a=sendonly\na=x-origin\na=x-sdp-origination:transcoding\n"
                                         "a=ssrc:1234 cname:abc\n" +
                                         row.labelLine);
        EXPECT_EQ(output->GetSdp()->GetSdpMedias().size(), 1U);
        EXPECT_NE(output->GetStreamId(), input_->GetStreamId());
        // Each row ends its conversion before the next begins: the subscription goes, then the
        // SDPs, and Drain lets the outstanding work finish. Otherwise a row would start with the
        // previous stream still alive.
        output.reset();
        sdps_.clear();
        services_.Drain();
    }
}

// A stream needs no conversion when its payload type is already of the output protocol; the
// channel count in the rtpmap plays no part. The last row shows that one payload type of another
// protocol is enough to need it, even when the first one matches.
TEST_F(AudioStreamConversionStrategyTest, AStreamAlreadyInTheOutputProtocolComesBackAsItIs) {
    const auto strategy = services_.Strategy(MediaProtocol::kOpus, 111, 48000);
    struct Row {
        std::vector<std::string> rtpmaps;
        bool needed;
    };
    for (const auto& row : {Row{{"opus/48000/2"}, false}, Row{{"PCM/48000"}, true}, Row{{"PCMU/8000"}, true},
                            Row{{"opus/48000/2", "PCMU/8000"}, true}}) {
        SCOPED_TRACE(::testing::PrintToString(row.rtpmaps));
        MakeInput(row.rtpmaps);
        EXPECT_EQ(strategy->NeedsConversion(input_), row.needed);
    }
    MakeInput({"opus/48000/2"});
    // Has to exist before the call to Convert, so that the assertion raised there is collected and
    // counted. The misuse is reported once, and the caller still gets a usable stream, the input
    // itself.
    const tavrin::test::ExpectedDebugAssertions reports;
    EXPECT_EQ(strategy->Convert(input_, services_.dispatcher, Media("opus/48000", 111), Media("opus/48000", 111),
                                services_.logger),
              input_);
    EXPECT_EQ(reports.CountContaining("Attempt to convert a stream subscription that does not need to be converted"),
              1U);

    // The converter refuses the same protocol on both sides.
    std::shared_ptr<RtpRenderDeviceAdapter> rtpDevice;
    std::shared_ptr<IRenderDevice> decodeSide;
    const auto builder = services_.audioBuilders->Create();
    EXPECT_THROW(services_.audioConverter->InitializePipeline(MediaProtocol::kOpus, 111, MediaProtocol::kOpus, 111,
                                                              pipeline::PayloadIdentifier(kSsrc), boost::none, 48000,
                                                              nullptr, nullptr, *builder, &rtpDevice, &decodeSide),
                 system::TavrinException);
    // The output pointers are still untouched after the throw, so a caller is not left with half a
    // pipeline.
    EXPECT_EQ(rtpDevice, nullptr);
}

// The audio pipeline is asked for mono at the clock rate, the second section's bit-rate cap when it has one,
// 10 % FEC for Opus only, and an observer only for a captured stream; an input whose second payload type is of
// another protocol converts from the first, with a warning.
TEST_F(AudioStreamConversionStrategyTest, ThePipelineIsAskedForWhatTheSectionsAndTheStrategyCallFor) {
    const auto builders = std::make_shared<RecordingAudioPipelineBuilderFactory>(services_.audioBuilders);
    struct Row {
        const char* name;
        std::vector<std::string> input;
        std::string origination;
        MediaProtocol output;
        uint32_t payloadType;
        uint64_t clockRate;
        std::string secondLines;
        std::string calls;
    };
    // The part shared by all rows. The calls are compared as one string, so the test fixes their
    // order as well as their values.
    const std::string tail = "ssrc 1234;parameters;source;sink;";
    const std::vector<Row> rows = {
        {"PCM to Opus",
         {"PCM/48000"},
         "get-user-media",
         MediaProtocol::kOpus,
         111,
         48000,
         "",
         "channels kMono;rate 48000;input PCM;output opus;" + tail + "fec 10;observer;build;"},
        {"PCM to Opus under a cap",
         {"PCM/48000"},
         "get-user-media",
         MediaProtocol::kOpus,
         111,
         48000,
         "a=fmtp:111 x-google-max-bitrate=40\n",
         "bit rate 40000;channels kMono;rate 48000;input PCM;output opus;" + tail + "fec 10;observer;build;"},
        {"PCM to u-law, not captured",
         {"PCM/8000"},
         "transcoding",
         MediaProtocol::kPcmu,
         0,
         8000,
         "",
         "channels kMono;rate 8000;input PCM;output PCMU;" + tail + "build;"},
        {"u-law first, then Opus",
         {"PCMU/8000", "opus/48000/2"},
         "get-user-media",
         MediaProtocol::kOpus,
         111,
         8000,
         "",
         "channels kMono;rate 8000;input PCMU;output opus;" + tail + "fec 10;observer;build;"},
    };
    // In the last row the rate is 8000, the strategy's clock rate, although the input also offers
    // Opus at 48000. In the second row the cap stands in the second section alone, which shows
    // which of the two sections it is read from.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A sink for each row, created before the stream, so that a warning from one row cannot
        // count for another.
        const tavrin::test::CapturingLogSink log;
        MakeInput(row.input, "", row.origination);
        const std::string codec = ::testing::PrintToString(row.output) + "/" + std::to_string(row.clockRate);
        auto output = services_.Strategy(row.output, row.payloadType, row.clockRate, builders)
                          ->Convert(input_, services_.dispatcher, Media(codec, row.payloadType),
                                    Media(codec, row.payloadType, row.secondLines), services_.logger);
        ASSERT_NE(output, input_);
        EXPECT_EQ(builders->LastCalls(), row.calls);
        // Comparing two truth values checks both directions: the warning must be there for the
        // input with two payload types and must be absent for the others.
        EXPECT_EQ(log.Contains("Input SDP has [2] [input media protocol] elements: [PCMU, opus], but all after the "
                               "first will be ignored"),
                  row.input.size() == 2);
        output.reset();
        sdps_.clear();
        services_.Drain();
    }
}

// A microphone's PCM at 48 kHz leaves as Opus RTP that GStreamer depacketizes and decodes back to the tone;
// the new stream gets sender reports for the input's SSRC; releasing the subscription ends every thread and
// registration of the conversion.
TEST_F(AudioStreamConversionStrategyTest, PcmLeavesAsOpusRtpThatGStreamerDecodesToTheSource) {
    constexpr uint64_t kRate = 48000;
    const auto tone = Tone(kRate, 2 * kRate);
    // Counted before the input and the conversion exist, as the baseline for the check that the
    // conversion leaves no thread behind.
    const size_t threadsBefore = Threads();
    MakeInput({"PCM/48000"});
    // Held in a variable because the test has to let go of it by hand before it can check that the
    // conversion was released.
    auto first = Media("opus/48000/2", 111);
    const tavrin::test::CapturingLogSink log;
    auto output = services_.Strategy(MediaProtocol::kOpus, 111, kRate)
                      ->Convert(input_, services_.dispatcher, first, Media("opus/48000/2", 111), services_.logger);
    ASSERT_NE(output, input_);
    // Held by pointer so that the listeners can be removed in the middle of the test, while the
    // packets copied from them live on.
    auto received = std::make_unique<Received>(output);

    // The payloads hold 1024 samples while an Opus packet here covers 960, so the conversion has
    // to cut the audio anew and carry the rest over to the next packet.
    PublishAudio(MediaProtocol::kPcm,
                 std::string(reinterpret_cast<const char*>(tone.data()), tone.size() * sizeof(int16_t)), 2, kRate,
                 1024);
    // The number of whole Opus frames in what was published: 96000 / 1024 is 93 payloads, 93 *
    // 1024 is 95232 samples, and 95232 / 960 is 99 packets.
    const size_t frames = tone.size() / 1024 * 1024 / 960;
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return received->Packets().size() >= frames; }))
        << received->Packets().size() << " of " << frames;
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !received->ReportSsrcs().empty(); })) << "no sender report";
    for (const auto ssrc : received->ReportSsrcs()) {
        EXPECT_EQ(ssrc, kSsrc);
    }
    const auto packets = received->Packets();
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i]->GetPayloadInfo().GetRtpInfo().type, 111U);
        EXPECT_EQ(packets[i]->GetMediaProtocol(), MediaProtocol::kOpus);
        // 960 is 20 ms at 48 kHz. An equal step between all neighbours shows that no frame was
        // skipped or repeated, although the input came in steps of 1024.
        if (i > 0) {
            EXPECT_EQ(packets[i]->GetRtpTimeStamp() - packets[i - 1]->GetRtpTimeStamp(), 960U) << i;
        }
    }
    EXPECT_GT(Threads(), threadsBefore) << "the encoder runs on a thread of its own";

    // Released, the conversion ends: the new origin goes, the input's payloads reach nothing and no thread of
    // the conversion is left.
    const std::weak_ptr<webrtc::IStreamSubscription> weakOutput = output;
    // Everything the test holds of the conversion is let go before Drain runs the outstanding
    // work. One reference left over would keep the subscription alive, and weakOutput would not
    // expire.
    received.reset();
    output.reset();
    first.reset();
    sdps_.clear();
    services_.Drain();
    EXPECT_TRUE(weakOutput.expired());
    // 1920 zero bytes are one payload of 960 silent samples. The input stream itself lives on, so
    // this shows that it can still publish once the conversion is gone.
    PublishAudio(MediaProtocol::kPcm, std::string(1920, '\0'), 2, kRate, 960);
    // Waits instead of comparing at once, since a thread may take a moment to disappear from the
    // process. Fewer threads than before are accepted too.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Threads() <= threadsBefore; }))
        << Threads() << " threads, " << threadsBefore << " before";

    // The file holds a bare stream of framed packets, so the caps in the pipeline have to tell
    // GStreamer the clock rate, the encoding and the payload type that it would otherwise learn
    // from signalling.
    scratch_.WriteFile("opus.rtp", RtpStream(packets, 111));
    const auto result = tavrin::test::ExternalProcess::Run(
        {"gst-launch-1.0", "-q", "filesrc", "location=" + scratch_.File("opus.rtp"), "!",
         "application/x-rtp-stream,media=audio,clock-rate=48000,encoding-name=OPUS,payload=111", "!", "rtpstreamdepay",
         "!", "rtpopusdepay", "!", "opusdec", "!", "audioconvert", "!",
         "audio/x-raw,format=S16LE,channels=1,rate=48000", "!", "filesink",
         "location=" + scratch_.File("gstreamer.pcm")});
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    const auto decoded = SamplesOf(scratch_.ReadFile("gstreamer.pcm"));
    // Allows the decoder to give up to one frame of 960 samples less than the packets carry.
    EXPECT_GE(decoded.size(), packets.size() * 960 - 960);
    // Leaves out 4800 samples, 100 ms, at each end, so the range is [4800, 91200). Even with the
    // largest delay it stays below the 95232 samples that were published.
    const auto match = BestMatch(tone, decoded, 4800, tone.size() - 4800);
    EXPECT_GT(match.correlation, 0.99) << "delay " << match.delay << ", SNR " << match.snrDecibels << " dB";
    RecordProperty("GStreamerCorrelation", std::to_string(match.correlation));
    RecordProperty("GStreamerSnrDb", std::to_string(match.snrDecibels));

    // Our decoding chain gives the tone too, with the same delay.
    uint64_t rate = 0;
    const auto ours = OurDecode(services_, packets, &rate);
    ASSERT_NE(rate, 0U);
    // The reference is made at the rate our decoder reports, and rate / 10 leaves out the same 100
    // ms at each end as above.
    const auto atRate = Tone(rate, 2 * rate);
    const auto against = BestMatch(atRate, ours, rate / 10, atRate.size() - rate / 10);
    EXPECT_GT(against.correlation, 0.99) << "delay " << against.delay << ", SNR " << against.snrDecibels << " dB";
    // Our delay is converted to samples at 48 kHz before the two are compared. The tolerance is
    // one sample of our rate: 1 at 48000, and it would be 3 at 16000.
    EXPECT_NEAR(static_cast<double>(against.delay * kRate / rate), static_cast<double>(match.delay),
                static_cast<double>(kRate / rate));
    RecordProperty("OursCorrelation", std::to_string(against.correlation));
    std::cout << "PCM to Opus: " << packets.size() << " packets; GStreamer correlation " << match.correlation
              << ", SNR " << match.snrDecibels << " dB, delay " << match.delay << " samples at 48000 Hz; ours "
              << against.correlation << ", SNR " << against.snrDecibels << " dB, delay " << against.delay << " at "
              << rate << " Hz" << std::endl;
}

// PCM at 8 kHz leaves as the u-law ffmpeg's pcm_mulaw makes of it, but for G.711's decision values at segment
// edges, and ffmpeg decodes it back to the source.
TEST_F(AudioStreamConversionStrategyTest, PcmLeavesAsTheULawOfFfmpeg) {
    constexpr uint64_t kRate = 8000;
    // One second is 8000 samples, exactly 50 payloads of 160, so no sample is left out and the
    // output can be compared with ffmpeg's byte by byte.
    const auto tone = Tone(kRate, kRate);
    const auto packets =
        Convert("PCM/8000", MediaProtocol::kPcm, MediaProtocol::kPcmu, 0, kRate, Raw(tone), 2, kRate, 160, 50);
    std::string ours;
    for (const auto& packet : packets) {
        ours += BytesOf(*packet->GetMediaData());
    }
    scratch_.WriteFile("tone.pcm", Raw(tone));
    const auto encoded = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-v", "error", "-f", "s16le", "-ar", "8000", "-ac", "1", "-i", scratch_.File("tone.pcm"), "-c:a",
         "pcm_mulaw", "-f", "mulaw", "-y", scratch_.File("ffmpeg.ulaw")});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.errors;
    const std::string referenceBytes = scratch_.ReadFile("ffmpeg.ulaw");
    // One byte for each sample on both sides. The loop below indexes both strings with the same i,
    // so a difference in size has to end the test here.
    ASSERT_EQ(ours.size(), referenceBytes.size());
    scratch_.WriteFile("ours.ulaw", ours);
    // Where the two differ, ffmpeg rounds to the nearest level at a segment's edge and ours takes G.711's
    // decision value: the next code of the same sign, on an edge.
    size_t differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        // The cast to uint8_t keeps codes from 0x80 up from turning negative where char is signed.
        const int code = static_cast<uint8_t>(ours[i]);
        const int reference = static_cast<uint8_t>(referenceBytes[i]);
        if (code != reference) {
            ++differing;
            // A u-law code has the sign in its top bit, the segment in the next three and the step
            // in the low four. The codes 0x9F and 0xA0 pass: neighbours, same sign, and the larger
            // ends in 0. The codes 0xA3 and 0xA4 fail the last check because they lie inside a
            // segment, and 0x7F and 0x80 fail the second because the sign differs.
            EXPECT_EQ(std::abs(code - reference), 1) << i;
            EXPECT_EQ(code & 0x80, reference & 0x80) << i;
            EXPECT_EQ(std::max(code, reference) & 0x0f, 0) << "at the edge of a segment: " << i;
        }
    }
    // Less than 2 % of the bytes may differ, which is fewer than 160 of the 8000.
    EXPECT_LT(differing, ours.size() / 50);
    const auto decoded = FfmpegDecoded("ours.ulaw", {"-f", "mulaw", "-ar", "8000", "-ac", "1"}, 8000);
    // u-law codes each sample by itself and adds no delay, so the whole signal is compared and the
    // best delay has to be 0. The SNR bound would also catch a wrong level, which the correlation
    // cannot see.
    const auto match = BestMatch(tone, decoded, 0, tone.size());
    EXPECT_EQ(match.delay, 0U);
    EXPECT_GT(match.snrDecibels, 30.0);
    std::cout
        << "PCM to u-law: " << packets.size() << " packets, " << differing << " of " << ours.size()
        << " bytes differ from ffmpeg's pcm_mulaw (adjacent codes at segment edges); ffmpeg's decode of ours: SNR "
        << match.snrDecibels << " dB" << std::endl;
}

// u-law from ffmpeg leaves as Opus encoded at 8 kHz: GStreamer's decode finds the tone at 440 Hz, so the
// encoder ran at the rate the section announces.
TEST_F(AudioStreamConversionStrategyTest, ULawFromFfmpegLeavesAsOpusEncodedAtEightKilohertz) {
    const auto tone8k = Tone(8000, 8000);
    scratch_.WriteFile("tone.pcm", Raw(tone8k));
    const auto encoded = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-v", "error", "-f", "s16le", "-ar", "8000", "-ac", "1", "-i", scratch_.File("tone.pcm"), "-c:a",
         "pcm_mulaw", "-f", "mulaw", "-y", scratch_.File("in.ulaw")});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.errors;
    // One byte for each sample this time, so 160 samples are 160 bytes and the second of audio
    // makes 50 payloads. Waiting for 45 packets leaves room for audio that the encoder still holds
    // back at the end.
    const auto opus = Convert("PCMU/8000", MediaProtocol::kPcmu, MediaProtocol::kOpus, 111, 8000,
                              scratch_.ReadFile("in.ulaw"), 1, 8000, 160, 45);
    scratch_.WriteFile("ulaw-opus.rtp", RtpStream(opus, 111));
    // Opus over RTP is announced with a clock rate of 48000 whatever rate the encoder ran at, so
    // the caps say 48000 here too. audioresample then brings the decode to 8000 Hz, the rate of
    // the reference tone.
    const auto depacketized = tavrin::test::ExternalProcess::Run(
        {"gst-launch-1.0",
         "-q",
         "filesrc",
         "location=" + scratch_.File("ulaw-opus.rtp"),
         "!",
         "application/x-rtp-stream,media=audio,clock-rate=48000,encoding-name=OPUS,payload=111",
         "!",
         "rtpstreamdepay",
         "!",
         "rtpopusdepay",
         "!",
         "opusdec",
         "!",
         "audioconvert",
         "!",
         "audioresample",
         "!",
         "audio/x-raw,format=S16LE,channels=1,rate=8000",
         "!",
         "filesink",
         "location=" + scratch_.File("ulaw-opus.pcm")});
    ASSERT_EQ(depacketized.exitCode, 0) << depacketized.output << depacketized.errors;
    const auto fromOpus = SamplesOf(scratch_.ReadFile("ulaw-opus.pcm"));
    // The bound asks for 100 times the power, or 20 dB, over the strongest of the other tones.
    // Audio taken at 48 kHz instead of 8 kHz would put its power at one of the shifted tones and
    // fail.
    const double opusDominance = ToneDominance(fromOpus, 8000);
    EXPECT_GT(opusDominance, 100.0);
    // The correlation confirms the shape over time, swell included, which the tone measure
    // ignores. The bound is 0.95 and not 0.99 as in the PCM test, and the signal here has passed
    // through u-law, Opus and a resampler.
    const auto opusMatch = BestMatch(tone8k, fromOpus, 800, tone8k.size() - 800);
    EXPECT_GT(opusMatch.correlation, 0.95);

    std::cout << "u-law to Opus at 8 kHz: " << opus.size() << " packets, GStreamer's decode: 440 Hz dominance "
              << opusDominance << ", correlation " << opusMatch.correlation << " (delay " << opusMatch.delay << ")"
              << std::endl;
}

}  // namespace
}  // namespace converter
}  // namespace media
}  // namespace tavrin
