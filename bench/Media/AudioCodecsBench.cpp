// Audio codecs per 20 ms frame: the Opus filters against libopus called directly on the same
// audio, and the u-law filters, in ns and allocations per frame; the re-framing filter per input
// payload, and the playback queue's read on the audio thread against a plain copy.
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/AudioPlaybackQueue.h"
#include "Media/Audio/AudioSampleSizeFilter.h"
#include "Media/Audio/AudioTestSignalGeneratorFactory.h"
#include "Media/Audio/IAudioSignalGenerator.h"
#include "Media/Audio/LinearToUlawPcmConversionFilter.h"
#include "Media/Audio/OpusAudioDecoder.h"
#include "Media/Audio/OpusAudioEncoder.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/UlawToLinearPcmConversionFilter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <boost/optional.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::media::audio;
using pipeline::MediaProtocol;
using pipeline::Payload;
using pipeline::audio::AudioChannels;

// Shared by the fixture's default, the libopus calls and the re-framing input, so a change here
// must keep kFrameSamples at 20 ms of it: 48000 * 0.02 = 960.
constexpr uint64_t kRate = 48000;
// Counted per channel, which is how libopus takes frame sizes, so mono and stereo use the same
// 960. A stereo frame therefore holds 1920 16-bit values, or 3840 bytes.
constexpr int kFrameSamples = 960;

// Input is prepared here, before a benchmark enters its timed loop, so that signal generation and
// payload building stay out of the figures. The benchmarks then walk round the pcm list with a
// modulo index.
struct Fixture {
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<OpusUtilities> utilities = std::make_shared<OpusUtilities>(bufferFactory);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("AudioBench", boost::none, false);
    AudioChannels channels;
    std::vector<std::shared_ptr<Payload>> pcm;

    // A frame count of 0 is allowed and leaves pcm empty, for a benchmark that needs just the
    // factories and the layout. Such a benchmark must not index pcm modulo its size, since that
    // would divide by zero.
    explicit Fixture(AudioChannels layout, uint64_t rate = kRate, size_t frames = 50) : channels(layout) {
        const auto generator = AudioTestSignalGeneratorFactory(bufferFactory)
                                   .CreateSignalGenerator(layout, rate, std::chrono::microseconds(20000));
        for (size_t i = 0; i < frames; ++i) {
            const auto frame = generator->GenerateFrame(nullptr);
            pipeline::audio::AudioPayloadInfo info;
            info.channels = layout;
            info.sampleRate = rate;
            // Derives samples per channel from the byte size: two bytes per 16-bit sample, times
            // the layout's numeric value, which serves as the channel count. For stereo at 48 kHz,
            // 3840 / (2 * 2) = 960.
            info.samples = frame->GetSize() / (2 * static_cast<size_t>(layout));
            pipeline::PayloadBuilder builder;
            // The two clocks advance in different units: the RTP time stamp in samples and the
            // payload time stamp in microseconds. At 48 kHz, frame 3 gets 3 * 960 = 2880 and 3 *
            // 20000 = 60000.
            pcm.push_back(builder.WithMediaType(pipeline::MediaType::kAudio)
                              .WithMediaProtocol(MediaProtocol::kPcm)
                              .WithMediaData(frame)
                              .WithRtpTimeStamp(i * info.samples)
                              .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(i) * 20000))
                              .WithPayloadInfo(pipeline::PayloadInfo(info))
                              .BuildPayload());
        }
    }

    // Runs the whole pcm list through a fresh encoder filter to give the decoder benchmarks real
    // packets. The number of packets is whatever the encoder hands to the sink, so callers must
    // use the size of the result, not that of pcm.
    std::vector<std::shared_ptr<Payload>> Encoded() const {
        std::vector<std::shared_ptr<Payload>> packets;
        OpusAudioEncoder encoder(bufferFactory, nullptr, utilities, logger);
        // The sink appends to a local list by reference, and that list is returned straight after
        // the last ApplyFilter. This counts on the encoder calling the sink before ApplyFilter
        // returns.
        const pipeline::SharedPayloadSinkHandler sink(
            [&packets](const std::shared_ptr<Payload>& payload) { packets.push_back(payload); });
        for (const auto& payload : pcm) {
            encoder.ApplyFilter(payload, sink);
        }
        return packets;
    }
};

// The benchmark argument is both the channel layout and the channel count, 1 for mono and 2 for
// stereo. One encoder lives through the whole run, so its state carries over from frame to frame
// as in a real stream, and the one-second clip (50 frames of 20 ms) repeats when the index wraps.
void OpusEncoderFilter(benchmark::State& state) {
    Fixture fixture(static_cast<AudioChannels>(state.range(0)));
    auto encoder =
        std::make_shared<OpusAudioEncoder>(fixture.bufferFactory, nullptr, fixture.utilities, fixture.logger);
    size_t bytes = 0;
    // Summing the output sizes gives the sink a visible effect, and DoNotOptimize on the sum after
    // the loop keeps the compiler from discarding it.
    const pipeline::SharedPayloadSinkHandler sink(
        [&bytes](const std::shared_ptr<Payload>& payload) { bytes += payload->GetMediaData()->GetSize(); });
    size_t i = 0;
    {
        // The scope starts after the fixture and encoder exist, so their setup allocations come
        // before it. The inner braces end it right after the loop, while those objects are still
        // alive, so their destruction comes after it.
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            encoder->ApplyFilter(fixture.pcm[i++ % fixture.pcm.size()], sink);
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(OpusEncoderFilter)->Arg(1)->Arg(2);

// The baseline for OpusEncoderFilter: the same PCM goes straight into libopus, with no payload
// built and no sink called, so the gap between the two is the cost of the filter layer. There is
// no allocation scope here, so it reports time alone.
void OpusEncodeDirect(benchmark::State& state) {
    Fixture fixture(static_cast<AudioChannels>(state.range(0)));
    int error = 0;
    // Stereo is encoded in the general audio mode and mono in the voice mode. The mode changes how
    // much work libopus does, so the two arguments differ in more than channel count.
    OpusEncoder* encoder =
        opus_encoder_create(kRate, static_cast<int>(state.range(0)),
                            state.range(0) == 2 ? OPUS_APPLICATION_AUDIO : OPUS_APPLICATION_VOIP, &error);
    // These settings drive the encoder's cost and so the baseline itself. In-band FEC goes with a
    // nonzero expected loss because libopus adds the redundant data only when it expects packets
    // to be lost.
    opus_encoder_ctl(encoder, OPUS_SET_MAX_BANDWIDTH(OPUS_BANDWIDTH_FULLBAND));
    opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(5));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(9));
    // Allocated once and reused, so that the loop adds no allocation of its own to the direct
    // call. Its size is also the limit given to opus_encode for one packet.
    std::vector<unsigned char> output(4000);
    size_t i = 0;
    for (auto _ : state) {
        const auto& data = fixture.pcm[i++ % fixture.pcm.size()]->GetMediaData();
        benchmark::DoNotOptimize(
            opus_encode(encoder, reinterpret_cast<const opus_int16*>(data->GetDirectPointer()->GetPointer()),
                        kFrameSamples, output.data(), static_cast<opus_int32>(output.size())));
    }
    // A plain C handle that no smart pointer owns, so it has to be released by hand after the
    // loop.
    opus_encoder_destroy(encoder);
}
BENCHMARK(OpusEncodeDirect)->Arg(1)->Arg(2);

// Unlike the encoder benchmark, this one can't simply wrap round its input: the decoder filter
// follows RTP time stamps, so the packets are laid out on a long time line first and the decoder
// is replaced when that runs out.
void OpusDecoderFilter(benchmark::State& state) {
    Fixture fixture(static_cast<AudioChannels>(state.range(0)));
    const auto packets = fixture.Encoded();
    auto silence = std::make_shared<SilenceAudioSignalGeneratorFactory>(fixture.bufferFactory);
    auto decoder =
        std::make_shared<OpusAudioDecoder>(OpusUtilities::kWebRtcOpusMaxEncodeFrameSize, MediaProtocol::kPcm,
                                           fixture.bufferFactory, nullptr, fixture.utilities, silence, fixture.logger);
    size_t samples = 0;
    const pipeline::SharedPayloadSinkHandler sink([&samples](const std::shared_ptr<Payload>& payload) {
        samples += payload->GetPayloadInfo().GetAudioInfo().samples;
    });
    // Packets restamped on one endless time line, so that none is late and none leaves a gap.
    std::vector<std::shared_ptr<Payload>> timeline;
    // With one packet per input frame, 40 laps of 50 packets make 2000 payloads, or 40 seconds of
    // audio, so the decoder is rebuilt only rarely.
    const size_t laps = 40;
    for (size_t lap = 0; lap < laps; ++lap) {
        for (const auto& packet : packets) {
            pipeline::PayloadBuilder builder(packet);
            // The list's size before the push is the new packet's index, so stamps run on across
            // laps: the first packet of the second lap, index 50, gets 50 * 960 = 48000 instead of
            // falling back to 0.
            timeline.push_back(builder.WithRtpTimeStamp(timeline.size() * kFrameSamples).BuildPayload());
        }
    }
    size_t i = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Going back to the first packet would make time run backwards for the old decoder. A
            // new one has no history and accepts the time line from 0 again; building it is kept
            // out of the timing.
            if (i == timeline.size()) {
                state.PauseTiming();
                decoder = std::make_shared<OpusAudioDecoder>(OpusUtilities::kWebRtcOpusMaxEncodeFrameSize,
                                                             MediaProtocol::kPcm, fixture.bufferFactory, nullptr,
                                                             fixture.utilities, silence, fixture.logger);
                i = 0;
                state.ResumeTiming();
            }
            decoder->ApplyFilter(timeline[i++], sink);
        }
    }
    benchmark::DoNotOptimize(samples);
}
BENCHMARK(OpusDecoderFilter)->Arg(1)->Arg(2);

// The baseline for OpusDecoderFilter. The raw libopus decoder takes no time stamps, so here the
// packets can repeat with a plain modulo index and need no restamping.
void OpusDecodeDirect(benchmark::State& state) {
    Fixture fixture(static_cast<AudioChannels>(state.range(0)));
    const auto packets = fixture.Encoded();
    int error = 0;
    OpusDecoder* decoder = opus_decoder_create(kRate, static_cast<int>(state.range(0)), &error);
    // 5760 samples per channel is 120 ms at 48 kHz, the longest audio one Opus packet can carry,
    // and the factor 2 makes room for stereo.
    std::vector<opus_int16> pcm(5760 * 2);
    size_t i = 0;
    for (auto _ : state) {
        const auto packet = packets[i++ % packets.size()]->GetMediaData()->GetDirectPointer();
        // The 5760 is the room per channel, not the expected length; opus_decode returns the
        // number of samples it really wrote. The final 0 asks for normal decoding rather than FEC
        // recovery.
        benchmark::DoNotOptimize(opus_decode(decoder, packet->GetPointer(),
                                             static_cast<opus_int32>(packet->GetLength()), pcm.data(), 5760, 0));
    }
    opus_decoder_destroy(decoder);
}
BENCHMARK(OpusDecodeDirect)->Arg(1)->Arg(2);

// 20 ms of 8 kHz mono: 160 samples.
void UlawEncode(benchmark::State& state) {
    // Each frame is 320 bytes of 16-bit PCM. As u-law stores a sample in one byte, its encoded
    // form needs 160.
    Fixture fixture(AudioChannels::kMono, 8000, 10);
    LinearToUlawPcmConversionFilter filter(fixture.bufferFactory);
    size_t bytes = 0;
    const pipeline::SharedPayloadSinkHandler sink(
        [&bytes](const std::shared_ptr<Payload>& payload) { bytes += payload->GetMediaData()->GetSize(); });
    size_t i = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            filter.ApplyFilter(fixture.pcm[i++ % fixture.pcm.size()], sink);
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(UlawEncode);

// The u-law input is made beforehand by the opposite filter, outside the allocation scope, so the
// loop measures decoding alone. The loop takes its index modulo codes.size(), so the encoder must
// have produced at least one payload.
void UlawDecode(benchmark::State& state) {
    Fixture fixture(AudioChannels::kMono, 8000, 10);
    LinearToUlawPcmConversionFilter encoder(fixture.bufferFactory);
    std::vector<std::shared_ptr<Payload>> codes;
    const pipeline::SharedPayloadSinkHandler collect(
        [&codes](const std::shared_ptr<Payload>& payload) { codes.push_back(payload); });
    for (const auto& payload : fixture.pcm) {
        encoder.ApplyFilter(payload, collect);
    }
    UlawToLinearPcmConversionFilter filter(fixture.bufferFactory);
    size_t bytes = 0;
    const pipeline::SharedPayloadSinkHandler sink(
        [&bytes](const std::shared_ptr<Payload>& payload) { bytes += payload->GetMediaData()->GetSize(); });
    size_t i = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            filter.ApplyFilter(codes[i++ % codes.size()], sink);
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(UlawDecode);

// 1024-sample payloads of 48 kHz re-framed into 20 ms frames, per input payload.
void SampleSizeFilter(benchmark::State& state) {
    // Asks for no generated frames, because those would already be 20 ms long and leave the filter
    // nothing to re-frame. The payloads are built by hand below.
    Fixture fixture(static_cast<AudioChannels>(state.range(0)), kRate, 0);
    const auto channels = static_cast<size_t>(fixture.channels);
    std::vector<std::shared_ptr<Payload>> input;
    for (size_t i = 0; i < 64; ++i) {
        // Samples times channels times two bytes: 2048 bytes for mono, 4096 for stereo. The
        // contents are not filled in, since the sink counts frames and does not look at the audio.
        const size_t size = 1024 * channels * 2;
        auto data = fixture.bufferFactory->CreateBuffer(size, fixture.bufferFactory->CalculateBufferCapacity(size));
        pipeline::audio::AudioPayloadInfo info;
        info.channels = fixture.channels;
        info.sampleRate = kRate;
        info.samples = 1024;
        pipeline::PayloadBuilder builder;
        // Multiplying before dividing keeps the rounding from building up: payloads 1, 2 and 3 get
        // 21333, 42666 and exactly 64000 microseconds. The sequence number is what the timed loop
        // uses to notice a wrap.
        input.push_back(builder.WithMediaType(pipeline::MediaType::kAudio)
                            .WithMediaProtocol(MediaProtocol::kPcm)
                            .WithMediaData(std::shared_ptr<const memory::IBuffer>(data))
                            .WithSequenceNumber(i)
                            .WithRtpTimeStamp(i * 1024)
                            .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(i * 1024 * 1000000 / kRate)))
                            .WithPayloadInfo(pipeline::PayloadInfo(info))
                            .BuildPayload());
    }
    size_t frames = 0;
    // Input and output counts differ: 15 payloads of 1024 samples hold 15360 samples, exactly 16
    // frames of 960. The time per iteration is thus per input payload, not per output frame.
    const pipeline::SharedPayloadSinkHandler sink([&frames](const std::shared_ptr<Payload>&) { ++frames; });
    // The callback turns a stream's sample rate into the wanted frame length, so 48000 gives 960
    // samples for 20 ms.
    auto filter = std::make_shared<AudioSampleSizeFilter>(
        fixture.bufferFactory, nullptr, fixture.logger, MediaProtocol::kPcm,
        [](const pipeline::audio::Audio::SampleRate& rate) {
            return pipeline::audio::Audio::GetNumberOfSamplesPositive(std::chrono::microseconds(20000), rate);
        });
    size_t i = 0;
    uint64_t sequenceNumber = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Renumbered so the filter sees one unbroken stream.
            const auto& payload = input[i++ % input.size()];
            // The counter holds the number an unbroken stream would have next. After 64 payloads
            // it is 64 while the input wraps to number 0; the mismatch swaps in a new filter and
            // restarts the count, so the filter never sees the numbers jump back. Samples left
            // over in the old filter go with it.
            if (payload->GetSequenceNumber() != sequenceNumber) {
                state.PauseTiming();
                filter = std::make_shared<AudioSampleSizeFilter>(
                    fixture.bufferFactory, nullptr, fixture.logger, MediaProtocol::kPcm,
                    [](const pipeline::audio::Audio::SampleRate& rate) {
                        return pipeline::audio::Audio::GetNumberOfSamplesPositive(std::chrono::microseconds(20000),
                                                                                  rate);
                    });
                sequenceNumber = 0;
                state.ResumeTiming();
            }
            filter->ApplyFilter(payload, sink);
            ++sequenceNumber;
        }
    }
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(SampleSizeFilter)->Arg(1)->Arg(2);

// Reads of 512 bytes (128 stereo samples) on the audio thread's side; refills are not timed.
void PlaybackQueueTryCopyTo(benchmark::State& state) {
    // Stereo frames are 3840 bytes, which is 7.5 reads of 512, so some reads have to cross from
    // one queued frame into the next. That path is part of the measured cost.
    Fixture fixture(AudioChannels::kStereo, kRate, 64);
    AudioPlaybackQueue queue(fixture.pcm.size());
    std::vector<uint8_t> destination(512);
    size_t next = 0;
    // Pushes until the queue refuses. The index moves on only after a successful push, so a
    // refused frame is the first one offered at the next refill and the audio order is kept.
    const auto refill = [&]() {
        while (queue.TryPush(fixture.pcm[next % fixture.pcm.size()])) {
            ++next;
        }
    };
    refill();
    bool copied = true;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Checking before each read means that the timed call finds a full 512 bytes waiting,
            // so the figure is for a successful copy and not for an underrun.
            if (queue.GetNumberOfBytesAvailable() < destination.size()) {
                state.PauseTiming();
                refill();
                state.ResumeTiming();
            }
            // The and-assignment makes a failure stick: once a read returns false, the flag stays
            // false whatever later reads return.
            copied &= queue.TryCopyTo(destination.data(), destination.size());
        }
    }
    benchmark::DoNotOptimize(copied);
}
BENCHMARK(PlaybackQueueTryCopyTo);

// The reference: the same 512 bytes copied straight from a contiguous frame.
void PlainCopy512(benchmark::State& state) {
    Fixture fixture(AudioChannels::kStereo, kRate, 1);
    const auto source = fixture.pcm[0]->GetMediaData()->GetDirectPointer();
    std::vector<uint8_t> destination(512);
    size_t offset = 0;
    for (auto _ : state) {
        std::memcpy(destination.data(), source->GetPointer() + offset, destination.size());
        // Moves the source window along without leaving the frame. For 3840 bytes the modulus is
        // 3328, so the offset goes 0, 512, up to 3072, then 3584 % 3328 = 256, and offset + 512
        // stays below 3840. The frame must be longer than 512 bytes for this to hold.
        offset = (offset + 512) % (source->GetLength() - 512);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainCopy512);

}  // namespace
