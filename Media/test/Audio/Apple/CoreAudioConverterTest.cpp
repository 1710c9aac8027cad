/*
 * Feeds generated tones through the audio converter and through the resampling filter built on top
 * of it, and checks signal, size, numbering and time stamps of the result. Both depend on the
 * audio session: a converter is set up when the session becomes active, or on creation if it
 * already is, and converts nothing before that. The tests therefore choose deliberately whether to
 * activate the session before or after creating the converter. Injected faults show which failures
 * are reported as assertions and which as exceptions.
 */
#include "Audio/Apple/CoreAudio.h"
#include "Audio/Apple/CoreAudioConverter.h"
#include "Audio/Apple/CoreAudioResampler.h"
#include "AudioGraphFixture.h"

#include "Common/Memory/Buffer.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Audio/Apple/CoreAudioResamplerBuilder.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Audio/ZeroSizedPayloadFilter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {
namespace {

using pipeline::MediaProtocol;
using pipeline::audio::AudioChannels;
using platform::audiotoolbox::AudioHardware;

// Makes a half-scale sine with the same value in every channel. The argument first is the frame at
// which the tone begins, so buffers made with 0, 320, 640 and so on join without a jump in phase.
std::shared_ptr<const memory::IBuffer> ToneBuffer(const memory::BufferFactory& factory, double frequency, uint32_t rate,
                                                  uint32_t channels, size_t frames, size_t first) {
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<int16_t> samples(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        const auto value =
            static_cast<int16_t>(std::lround(0.5 * 32767 * std::sin(kTwoPi * frequency * (first + f) / rate)));
        for (uint32_t c = 0; c < channels; ++c) {
            samples[f * channels + c] = value;
        }
    }
    auto buffer = factory.CreateBuffer(samples.size() * 2, samples.size() * 2);
    buffer->CopyDataToBuffer(0, samples.data(), samples.size() * 2);
    return buffer;
}

// Gathers the segments of a buffer into one vector. The offset counts bytes, not samples, so a
// sample split between two segments is still put together correctly.
std::vector<int16_t> HostSamples(const std::shared_ptr<const memory::IBuffer>& buffer) {
    std::vector<int16_t> samples(buffer->GetSize() / 2);
    size_t offset = 0;
    for (const auto& segment : buffer->GetSegments()) {
        std::memcpy(reinterpret_cast<uint8_t*>(samples.data()) + offset, segment.data, segment.length);
        offset += segment.length;
    }
    return samples;
}

// Estimates the frequency from sign changes in the first channel, two per period. It needs more
// than skip + 1 frames, as the interval count is unsigned and used as a divisor. For 48000 frames
// at 48000 Hz and a skip of 480, 47519 intervals last 0.99 s, in which 440 Hz changes sign about
// 871 times.
double ZeroCrossingFrequency(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, size_t skip) {
    size_t crossings = 0;
    const size_t frames = samples.size() / channels;
    for (size_t f = skip + 1; f < frames; ++f) {
        crossings += (samples[(f - 1) * channels] < 0) != (samples[f * channels] < 0) ? 1 : 0;
    }
    return crossings / 2.0 / ((frames - skip - 1) / static_cast<double>(rate));
}

class CoreAudioConverterTest : public AudioGraphFixture {
protected:
    // The session must be set up for playback before it may become active. This also sets up
    // converters created earlier. A failed assertion here leaves just this helper, not the calling
    // test.
    void Activate() {
        ASSERT_EQ(session->SetupPlaybackOnly(25), MediaStatus::OK);
        ASSERT_EQ(session->AllowActive(), MediaStatus::OK);
    }
    // Ties the new converter to the fixture's session. With the session already active the set-up
    // happens inside this call, so it can throw.
    std::shared_ptr<CoreAudioConverter> Make(MediaProtocol inProtocol, AudioChannels inChannels, uint64_t inRate,
                                             MediaProtocol outProtocol, AudioChannels outChannels, uint64_t outRate) {
        return CoreAudioConverter::CreateCoreAudioConverter(
            buffers, session, CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(inProtocol, inChannels, inRate),
            CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(outProtocol, outChannels, outRate));
    }
};

TEST_F(CoreAudioConverterTest, ConvertsOnlyWhileTheSessionIsActiveAndKeepsTheTone) {
    const auto converter =
        Make(MediaProtocol::kPcm, AudioChannels::kMono, 16000, MediaProtocol::kPcm, AudioChannels::kStereo, 48000);
    std::shared_ptr<const memory::IBuffer> output;
    // Without an active session the input is refused with false and not with an exception.
    EXPECT_FALSE(converter->TryConvert(ToneBuffer(*buffers, 440, 16000, 1, 320, 0), false, &output));
    Activate();
    EXPECT_TRUE(converter->IsSetUp());
    std::vector<int16_t> converted;
    // Each buffer holds 320 frames at 16000 Hz, which are 20 ms, and begins where the last one
    // ended. A phase jump between buffers would disturb the frequency measured below.
    for (size_t i = 0; i < 50; ++i) {  // one second in 20 ms payloads
        ASSERT_TRUE(converter->TryConvert(ToneBuffer(*buffers, 440, 16000, 1, 320, 320 * i), false, &output));
        const auto samples = HostSamples(output);
        converted.insert(converted.end(), samples.begin(), samples.end());
    }
    // The rate rises threefold, so 16000 frames become about 48000. The 1 percent of slack, 480
    // frames, allows for what the converter still holds back at the end.
    EXPECT_NEAR(converted.size() / 2.0, 48000.0, 48000 * 0.01);
    // Leaves out the first 480 frames, or 10 ms, where the converter is still starting up.
    EXPECT_NEAR(ZeroCrossingFrequency(converted, 2, 48000, 480), 440.0, 2.0);
    for (size_t f = 0; f < converted.size() / 2; ++f) {
        ASSERT_EQ(converted[2 * f], converted[2 * f + 1]);  // mono to both channels
    }
    // Deactivation tears the converter down; a failed one (Active again) sets it up anew.
    platform::audiotoolbox::AudioSession::SharedInstance().InjectFailure("setActive:withOptions:error:", 10);
    // The injected failure keeps the session from being deactivated, so the converter has to be
    // usable again afterwards.
    EXPECT_EQ(session->TeardownPlaybackOnly(), MediaStatus::Failed);
    EXPECT_TRUE(converter->IsSetUp());
}

TEST_F(CoreAudioConverterTest, TheSameRateGivesAsManyPacketsAsItTakes) {
    Activate();
    // Cleared after the activation, so the log covers the creation of this converter alone.
    AudioHardware::Instance().ClearCalls();
    const auto converter =
        Make(MediaProtocol::kPcm, AudioChannels::kStereo, 48000, MediaProtocol::kPcm, AudioChannels::kMono, 48000);
    // Equal rates need no extra converter properties, so none may be written.
    EXPECT_EQ(CountCalls(Calls(), "AudioConverterSetProperty"), 0u);
    std::shared_ptr<const memory::IBuffer> output;
    ASSERT_TRUE(converter->TryConvert(ToneBuffer(*buffers, 1000, 48000, 2, 480, 0), false, &output));
    // All 480 frames come out at once, with nothing held back. Mono at 16 bits makes that 960
    // bytes.
    EXPECT_EQ(output->GetSize(), 480u * 2);
}

// Shows both ways a set-up can fail. During activation the session still becomes active and the
// failure is reported as an assertion; during creation it is thrown.
TEST_F(CoreAudioConverterTest, AFailedSetUpLeavesTheConverterReadyForTheNextActivation) {
    const auto converter =
        Make(MediaProtocol::kPcm, AudioChannels::kMono, 16000, MediaProtocol::kPcm, AudioChannels::kStereo, 48000);
    AudioHardware::Instance().InjectFault("AudioConverterNew", -50);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        Activate();
        EXPECT_EQ(expected.CountContaining("Unable to create audio converter: Unknown converter error: -50"), 1u);
    }
    EXPECT_FALSE(converter->IsSetUp());
    // The injected fault is used up by the first attempt, so allowing the session again sets the
    // converter up.
    ASSERT_EQ(session->AllowActive(), MediaStatus::OK);
    EXPECT_TRUE(converter->IsSetUp());
    // Made while the session is active and failing: no converter is returned.
    AudioHardware::Instance().InjectFault("AudioConverterNew", -50);
    EXPECT_THROW(
        Make(MediaProtocol::kPcm, AudioChannels::kMono, 16000, MediaProtocol::kPcm, AudioChannels::kStereo, 48000),
        system::TavrinException);
}

// An error inside the callback that supplies input must come out of the conversion as an
// exception. The second call, with the other value of the flag, has to fail in the same way and
// not hang or return stale output.
TEST_F(CoreAudioConverterTest, AFailureOfTheInputProcedureReachesTheCaller) {
    Activate();
    // Non-interleaved input asks the procedure for one buffer per channel, which it refuses.
    const auto converter =
        Make(MediaProtocol::kPcmD, AudioChannels::kStereo, 48000, MediaProtocol::kPcm, AudioChannels::kStereo, 44100);
    std::shared_ptr<const memory::IBuffer> output;
    EXPECT_THROW(converter->TryConvert(ToneBuffer(*buffers, 1000, 48000, 2, 480, 0), false, &output),
                 system::TavrinException);
    // The converter is still usable.
    EXPECT_THROW(converter->TryConvert(ToneBuffer(*buffers, 1000, 48000, 2, 480, 0), true, &output),
                 system::TavrinException);
}

// Besides 0, the status -1 counts as success and leaves the text empty. A code without a known
// name is reported by its number.
TEST(CoreAudioConverterNamesTest, NamesTheConverterStatuses) {
    struct Case {
        int32_t status;
        bool success;
        const char* name;
    };
    for (const auto& c :
         {Case{0, true, ""}, Case{-1, true, ""}, Case{1718449215, false, "kAudioConverterErr_FormatNotSupported"},
          Case{560558962, false, "kAudioConverterErr_InputSampleRateOutOfRange"},
          Case{12345, false, "Unknown converter error: 12345"}}) {
        // A new string for each case, so text from an earlier failure cannot be mistaken for this
        // one's.
        std::string error;
        EXPECT_EQ(CoreAudioConverter::CheckConverterResult(c.status, &error), c.success);
        EXPECT_EQ(error, c.name);
    }
}

// Builds a payload whose duration and RTP time follow from its sample count per channel: 320
// samples at 16000 Hz last 20000 microseconds, and sequence number 13 gives RTP time 13 x 320 =
// 4160. The time stamp is passed separately, so a test can choose it freely.
std::shared_ptr<pipeline::Payload> AudioPayload(const std::shared_ptr<const memory::IBuffer>& data, uint64_t sequence,
                                                int64_t timeStamp, uint64_t rate, AudioChannels channels,
                                                uint64_t samples) {
    pipeline::audio::AudioPayloadInfo info;
    info.channels = channels;
    info.sampleRate = rate;
    info.samples = samples;
    return pipeline::PayloadBuilder()
        .WithMediaData(data)
        .WithMediaType(pipeline::MediaType::kAudio)
        .WithMediaProtocol(MediaProtocol::kPcm)
        .WithSequenceNumber(sequence)
        .WithTimeStamp(pipeline::Payload::TimeStamp(timeStamp))
        .WithDuration(pipeline::Payload::Duration(static_cast<int64_t>(samples * 1000000 / rate)))
        .WithRtpTimeStamp(sequence * samples)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayloadWithMoving();
}

TEST_F(CoreAudioConverterTest, TheResamplerKeepsSequenceNumbersAndTimeStampsContinuousAcrossAGap) {
    Activate();
    CoreAudioResamplerBuilder builder(buffers, payloads, session, logger);
    builder.WithOutputMediaProtocol(MediaProtocol::kPcm).WithOutputAudioChannels(AudioChannels::kStereo);
    builder.WithOutputAudioSampleRate(pipeline::audio::Audio::Hertz(48000));
    // The input rate of 16000 Hz is neither the output rate nor this acceptable one, so the
    // payloads below have to be converted.
    builder.WithAcceptableOutputAudioSampleRates({pipeline::audio::Audio::Hertz(8000)});
    const auto filters = builder.BuildConversionFilters();
    // The filter for empty payloads comes first, so the resampler behind it does not receive them.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<pipeline::audio::ZeroSizedPayloadFilter>(filters[0]), nullptr);
    const auto resampler = filters[1];
    std::vector<std::shared_ptr<pipeline::Payload>> out;
    const pipeline::SharedPayloadSinkHandler sink(
        [&out](const std::shared_ptr<pipeline::Payload>& payload) { out.push_back(payload); });
    // Number 12 is missing, which leaves a gap of one 20 ms payload between 11 and 13.
    for (const uint64_t sequence : {10, 11, 13}) {
        const int64_t timeStamp = static_cast<int64_t>(sequence) * 20000;
        resampler->ApplyFilter(AudioPayload(ToneBuffer(*buffers, 440, 16000, 1, 320, sequence * 320), sequence,
                                            timeStamp, 16000, AudioChannels::kMono, 320),
                               sink);
    }
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->GetSequenceNumber(), 10u);
    EXPECT_EQ(out[0]->GetTimeStamp().count(), 200000);
    EXPECT_EQ(out[1]->GetSequenceNumber(), 11u);
    // The second time stamp is the end of the first output, not the input's 220000. Converted
    // payloads need not last exactly 20 ms, and following the input would leave small gaps or
    // overlaps.
    EXPECT_EQ(out[1]->GetTimeStamp().count(), 200000 + out[0]->GetDuration().count());
    EXPECT_EQ(out[1]->GetRtpTimeStamp(), out[0]->GetRtpTimeStamp() + out[0]->GetPayloadInfo().GetAudioInfo().samples);
    EXPECT_EQ(out[2]->GetSequenceNumber(), 13u);  // the gap is carried over
    // The input is late by 260000 - 240000 = 20000 microseconds. That delay is added to the end of
    // the previous output, so the gap keeps its length while the output's own timing is preserved.
    const int64_t late = 13 * 20000 - (11 * 20000 + 20000);
    EXPECT_EQ(out[2]->GetTimeStamp().count(), out[1]->GetTimeStamp().count() + out[1]->GetDuration().count() + late);
    for (const auto& payload : out) {
        const auto& info = payload->GetPayloadInfo().GetAudioInfo();
        EXPECT_EQ(info.channels, AudioChannels::kStereo);
        EXPECT_EQ(info.sampleRate, 48000u);
        // Samples are counted per channel, and a stereo frame of 16-bit samples takes 4 bytes.
        EXPECT_EQ(info.samples * 4, payload->GetMediaData()->GetSize());
    }
    // A payload already in the output format, and one of another media type, pass untouched.
    const auto same =
        AudioPayload(ToneBuffer(*buffers, 440, 48000, 2, 960, 0), 14, 280000, 48000, AudioChannels::kStereo, 960);
    resampler->ApplyFilter(same, sink);
    EXPECT_EQ(out.back(), same);
    // While the session is not active, payloads that need conversion are dropped.
    ASSERT_EQ(session->TeardownPlaybackOnly(), MediaStatus::OK);
    // Compared after the call, because a dropped payload leaves no trace but an unchanged count.
    const size_t before = out.size();
    resampler->ApplyFilter(
        AudioPayload(ToneBuffer(*buffers, 440, 16000, 1, 320, 0), 15, 300000, 16000, AudioChannels::kMono, 320), sink);
    EXPECT_EQ(out.size(), before);
}

// Time stamps after a gap come out the same whether the payloads carry their duration or not.
TEST_F(CoreAudioConverterTest, APayloadWithoutADurationLastsAsLongAsItsSamples) {
    Activate();
    std::vector<std::vector<int64_t>> timeStamps;
    // Each pass builds its own resampler, so no timing state carries over from the first to the
    // second.
    for (const bool withDuration : {true, false}) {
        CoreAudioResamplerBuilder builder(buffers, payloads, session, logger);
        builder.WithOutputMediaProtocol(MediaProtocol::kPcm)
            .WithOutputAudioSampleRate(pipeline::audio::Audio::Hertz(48000));
        const auto resampler = builder.BuildConversionFilters().back();
        // Adds the list for this pass before the sink can run, as the sink writes to the last
        // list.
        timeStamps.emplace_back();
        const pipeline::SharedPayloadSinkHandler sink([&timeStamps](const std::shared_ptr<pipeline::Payload>& payload) {
            timeStamps.back().push_back(payload->GetTimeStamp().count());
        });
        // The missing number 12 makes the duration matter: the delay of 13 is measured from the
        // end of 11. Without a duration that end must come from the samples, 220000 + 320 x
        // 1000000 / 16000 = 240000.
        for (const uint64_t sequence : {10, 11, 13}) {
            auto payload = AudioPayload(ToneBuffer(*buffers, 440, 16000, 1, 320, sequence * 320), sequence,
                                        static_cast<int64_t>(sequence) * 20000, 16000, AudioChannels::kMono, 320);
            if (!withDuration) {
                payload =
                    pipeline::PayloadBuilder(payload).WithDuration(pipeline::Payload::kDurationNotSet).BuildPayload();
            }
            resampler->ApplyFilter(payload, sink);
        }
    }
    // Makes sure that payloads came out at all, since two empty lists would also compare equal.
    ASSERT_EQ(timeStamps[0].size(), 3u);
    EXPECT_EQ(timeStamps[1], timeStamps[0]);
}

}  // namespace
}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
