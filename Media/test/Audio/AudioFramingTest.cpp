// Re-framing uncompressed audio into 20 ms frames, stamping compressed audio with the info read
// from its packets, and a 440 Hz sine through both with the Opus encoder and decoder between them.
#include "OpusTestStreams.h"

#include "Media/Audio/AudioInfoGeneratingFilter.h"
#include "Media/Audio/AudioSampleSizeFilter.h"
#include "Media/Audio/OpusAudioInfoReader.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinException.h"
#include "Pipeline/Audio/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::audio::Audio;
using pipeline::audio::AudioChannels;
using test::AudioPayload;
using test::OpusParts;
using test::Payloads;

// Shorthand for one input payload of Stream. The sample count is per channel, so a stereo payload
// holds twice as many values.
struct In {
    uint64_t sequenceNumber;
    uint64_t samples;
    uint64_t sampleRate = 48000;
    AudioChannels channels = AudioChannels::kMono;
    int64_t timeStamp = -1;  // -1: on the sample clock of the first payload
};

// The parts of an output frame that the tables compare. The media time stamp is in microseconds,
// the RTP time stamp in samples.
struct Out {
    uint64_t sequenceNumber;
    uint64_t samples;
    int64_t timeStamp;
    uint64_t rtpTimeStamp;
    bool operator==(const Out& other) const {
        return sequenceNumber == other.sequenceNumber && samples == other.samples && timeStamp == other.timeStamp &&
               rtpTimeStamp == other.rtpTimeStamp;
    }
};

// Lets GoogleTest print readable frames when two lists differ.
std::ostream& operator<<(std::ostream& stream, const Out& out) {
    return stream << "{seq " << out.sequenceNumber << ", " << out.samples << " samples, ts " << out.timeStamp
                  << ", rtp " << out.rtpTimeStamp << "}";
}

// Payloads of consecutive samples (each sample's value is its index), with RTP time stamps counting
// samples from 0 and media time stamps to match.
Payloads Stream(const OpusParts& parts, const std::vector<In>& inputs) {
    Payloads payloads;
    // Counts samples per channel over the whole list, whatever the rate of each payload, and so
    // gives both the RTP time stamps and the sample values.
    uint64_t rtp = 0;
    for (const auto& in : inputs) {
        const size_t channels = static_cast<size_t>(in.channels);
        std::vector<int16_t> samples(in.samples * channels);
        for (size_t i = 0; i < samples.size(); ++i) {
            // Dividing by the channel count gives both channels of a stereo sample the same value.
            // With a channel count of 0 the vector is empty and the division is not reached.
            // Values beyond the 16-bit range wrap in the cast.
            samples[i] = static_cast<int16_t>(rtp + i / channels);
        }
        // Converts the running count at this payload's own rate, rounding down: 1400 samples are
        // 29166 us at 48000 Hz but 87500 us at 16000 Hz. The lower bound of 1 avoids a division by
        // zero for the payload that has a rate of 0 on purpose.
        const int64_t timeStamp = in.timeStamp >= 0
                                      ? in.timeStamp
                                      : static_cast<int64_t>(rtp * 1000000 / std::max<uint64_t>(in.sampleRate, 1));
        const auto payload =
            AudioPayload(MediaProtocol::kPcm, test::Bytes(*parts.bufferFactory, samples.data(), samples.size() * 2),
                         in.channels, in.sampleRate, in.samples, rtp, timeStamp, in.sequenceNumber);
        // The payload is rebuilt to add a duration and a local time stamp. The local one is a
        // fixed 5 us ahead, which lets the tests check that framing keeps the two clocks apart by
        // the same amount.
        pipeline::PayloadBuilder builder(payload);
        payloads.push_back(builder
                               .WithDuration(std::chrono::microseconds(
                                   static_cast<int64_t>(in.samples * 1000000 / std::max<uint64_t>(in.sampleRate, 1))))
                               .WithLocalTimeStamp(std::chrono::microseconds(timeStamp + 5))
                               .BuildPayload());
        // Advances even when the payload was given an explicit time stamp, so that affects the
        // media time of its own payload and not of those after it.
        rtp += in.samples;
    }
    return payloads;
}

std::vector<Out> Summary(const Payloads& payloads) {
    std::vector<Out> out;
    for (const auto& payload : payloads) {
        out.push_back({payload->GetSequenceNumber(), payload->GetPayloadInfo().GetAudioInfo().samples,
                       payload->GetTimeStamp().count(), payload->GetRtpTimeStamp()});
    }
    return out;
}

// The callback turns the rate of the audio into a frame size, 960 samples at 48000 Hz and 320 at
// 16000 Hz, so the size follows a rate change in mid-stream.
AudioSampleSizeFilter TwentyMilliseconds(const OpusParts& parts) {
    return AudioSampleSizeFilter(parts.bufferFactory, nullptr, parts.logger, MediaProtocol::kPcm,
                                 [](const Audio::SampleRate& rate) {
                                     return Audio::GetNumberOfSamplesPositive(std::chrono::microseconds(20000), rate);
                                 });
}

TEST(AudioSampleSizeFilterTest, CutsAndJoinsPayloadsIntoFramesOfTheRateSize) {
    struct Case {
        std::string name;
        std::vector<In> in;
        std::vector<Out> out;
    };
    // In the loss case, payloads 10 and 11 hold 1400 samples: one frame of 960 leaves 440 pending.
    // Payload 13 shows that 12 is missing, so the 440 are dropped together with frame number 1,
    // and the next frame is number 2 at RTP time 1400. The channel and rate changes expect the
    // same gap. In the last case 10007 us is 480.336 samples at 48000 Hz; rounded to 480 samples
    // it becomes 10000 us.
    const std::vector<Case> cases{
        {"a whole frame is renumbered from 0", {{57, 960}, {58, 960}}, {{0, 960, 0, 0}, {1, 960, 20000, 960}}},
        {"two halves make a frame stamped with the first",
         {{1, 480}, {2, 480}, {3, 480}, {4, 480}},
         {{0, 960, 0, 0}, {1, 960, 20000, 960}}},
        {"a frame spans two payloads", {{1, 1024}, {2, 1024}}, {{0, 960, 0, 0}, {1, 960, 20000, 960}}},
        {"a lost payload drops what is pending and skips its number",
         {{10, 700}, {11, 700}, {13, 960}},
         {{0, 960, 0, 0}, {2, 960, 29166, 1400}}},
        {"a channel change flushes what is pending",
         {{1, 700}, {2, 700}, {3, 960, 48000, AudioChannels::kStereo}},
         {{0, 960, 0, 0}, {2, 960, 29166, 1400}}},
        {"a rate change re-sizes the frames",
         {{1, 700}, {2, 700}, {3, 320, 16000}},
         {{0, 960, 0, 0}, {2, 320, 87500, 1400}}},
        {"the largest sequence number is followed by 0", {{UINT64_MAX, 480}, {0, 480}}, {{0, 960, 0, 0}}},
        {"time stamps move to whole samples",
         {{1, 480, 48000, AudioChannels::kMono, 10007}, {2, 480}},
         {{0, 960, 10000, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own filter, since pending samples and the frame number carry over
        // from one call to the next.
        OpusParts parts;
        auto filter = TwentyMilliseconds(parts);
        const auto out = test::Filter(filter, Stream(parts, c.in));
        EXPECT_EQ(Summary(out), c.out);
        for (const auto& frame : out) {
            const auto& info = frame->GetPayloadInfo().GetAudioInfo();
            // Two bytes for each 16-bit value, times the channels. This catches a frame whose info
            // and data disagree.
            EXPECT_EQ(frame->GetMediaData()->GetSize(), info.samples * static_cast<size_t>(info.channels) * 2);
            EXPECT_EQ(frame->GetDuration().count(), static_cast<int64_t>(info.samples * 1000000 / info.sampleRate));
            // Holds in the rounding case too: when the media time moves from 10007 to 10000 us,
            // the local time has to move with it.
            EXPECT_EQ(frame->GetLocalTimeStamp() - frame->GetTimeStamp(), std::chrono::microseconds(5));
        }
    }
}

TEST(AudioSampleSizeFilterTest, FramesCarryTheSamplesInOrder) {
    OpusParts parts;
    auto filter = TwentyMilliseconds(parts);
    // The 3072 samples make three frames of 960, and the last 192 stay pending. As each value is
    // its own index, a lost, repeated or swapped sample shows up at its position.
    const auto out = test::Filter(filter, Stream(parts, {{1, 1024}, {2, 1024}, {3, 1024}}));
    ASSERT_EQ(out.size(), 3U);
    const auto samples = test::Concatenate(out);
    for (size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], static_cast<int16_t>(i)) << i;
    }
}

TEST(AudioSampleSizeFilterTest, RefusesARateWithoutFramesAndPayloadsWithoutChannels) {
    OpusParts parts;
    auto filter = TwentyMilliseconds(parts);
    // Built in one go so that the RTP count runs on across the three payloads; the third starts at
    // 1920 samples, or 40000 us.
    const auto stream = Stream(parts, {{1, 960}, {2, 960, 0}, {3, 960}});
    // The payloads go in one at a time, so the exception can be tied to the second and the same
    // filter used again afterwards.
    Payloads out = test::Filter(filter, {stream[0]});
    EXPECT_THROW(test::Filter(filter, {stream[1]}), system::TavrinException);
    // The refused payload counts as lost: the next one is numbered past it.
    out = test::Filter(filter, {stream[2]});
    EXPECT_EQ(Summary(out), (std::vector<Out>{{2, 960, 40000, 1920}}));

    // Set up ahead of the call that drops a payload, because the message is counted through this
    // object.
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_TRUE(test::Filter(filter, Stream(parts, {{4, 960, 48000, AudioChannels::kNone}})).empty());
    EXPECT_EQ(expected.CountContaining("Dropping audio payload without channels"), 1U);
    // The dropped payload must leave nothing behind that could be joined to later audio.
    EXPECT_EQ(filter.PendingNumSamples(), 0U);
}

TEST(AudioInfoGeneratingFilterTest, StampsOpusPacketsAndPassesWhatItCannotRead) {
    OpusParts parts;
    AudioInfoGeneratingFilter filter(parts.bufferFactory, nullptr,
                                     std::make_shared<OpusAudioInfoReader>(parts.utilities), parts.logger);
    const auto encoded = test::Filter(*parts.Encoder(), test::ToneFrames(parts, AudioChannels::kStereo, 48000, 2));
    ASSERT_FALSE(encoded.empty());
    const auto stamped = test::Filter(filter, encoded);
    ASSERT_EQ(stamped.size(), encoded.size());
    // Stamping yields a new payload around the same media data: the info changes, the packet does
    // not.
    EXPECT_NE(stamped[0], encoded[0]);
    EXPECT_EQ(stamped[0]->GetMediaData(), encoded[0]->GetMediaData());
    EXPECT_EQ(stamped[0]->GetPayloadInfo().GetAudioInfo().channels, AudioChannels::kStereo);
    EXPECT_EQ(stamped[0]->GetPayloadInfo().GetAudioInfo().sampleRate, 48000U);
    EXPECT_EQ(stamped[0]->GetPayloadInfo().GetAudioInfo().samples, 960U);

    tavrin::test::ExpectedDebugAssertions expected;
    // The two failures end differently. Audio of a protocol the reader does not support comes out
    // as the very same payload, while an Opus payload without data is dropped; each reports one
    // message.
    const auto pcm = test::ToneFrames(parts, AudioChannels::kMono, 48000, 1);
    const auto passed = test::Filter(filter, pcm);
    ASSERT_EQ(passed.size(), 1U);
    EXPECT_EQ(passed[0], pcm[0]);
    EXPECT_EQ(expected.CountContaining("Audio protocol type [PCM] is not supported"), 1U);
    const auto empty = AudioPayload(MediaProtocol::kOpus, test::Bytes(*parts.bufferFactory, nullptr, 0),
                                    AudioChannels::kNone, 0, 0, 0);
    EXPECT_TRUE(test::Filter(filter, {empty}).empty());
    EXPECT_EQ(expected.CountContaining("Unable to retrieve audio payload info from ["), 1U);
}

// Normalised cross-correlation of b against a at the lag (in samples) where it is highest.
double BestCorrelation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t maxLag, size_t* bestLag) {
    // The lowest value a normalised correlation can have. The comparison below is strict, so of
    // equally good lags the smallest is kept.
    double best = -1;
    for (size_t lag = 0; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        // Sums run over the overlap of the two signals. For each lag to be judged on the whole of
        // a, b has to be at least maxLag samples longer.
        for (size_t i = 0; i + lag < b.size() && i < a.size(); ++i) {
            ab += static_cast<double>(a[i]) * b[i + lag];
            aa += static_cast<double>(a[i]) * a[i];
            bb += static_cast<double>(b[i + lag]) * b[i + lag];
        }
        // Dividing by both energies makes the result independent of loudness: a copy at half the
        // volume still gives 1. Silence on either side counts as 0 instead of dividing by zero.
        const double correlation = aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
        if (correlation > best) {
            best = correlation;
            *bestLag = lag;
        }
    }
    return best;
}

TEST(AudioFramingTest, ASineSurvivesReframingOpusAndTheInfoStamping) {
    OpusParts parts;
    constexpr uint64_t kRate = 48000;
    // 60 payloads of 1024 samples are 61440 samples, exactly 64 frames of 960, so framing leaves
    // no remainder and the frame count below can be exact.
    constexpr size_t kPayloads = 60;
    constexpr size_t kSamplesPerPayload = 1024;
    std::vector<int16_t> source(kPayloads * kSamplesPerPayload);
    for (size_t i = 0; i < source.size(); ++i) {
        // A peak of 8000 is about a quarter of the 16-bit range, which leaves headroom against
        // clipping in the codec.
        source[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate)));
    }
    Payloads input;
    for (size_t p = 0; p < kPayloads; ++p) {
        input.push_back(AudioPayload(
            MediaProtocol::kPcm,
            test::Bytes(*parts.bufferFactory, source.data() + p * kSamplesPerPayload, kSamplesPerPayload * 2),
            AudioChannels::kMono, kRate, kSamplesPerPayload, p * kSamplesPerPayload,
            static_cast<int64_t>(p * kSamplesPerPayload * 1000000 / kRate), p));
    }
    // Framing has to come before the encoder: Opus accepts certain frame lengths, and at 48000 Hz
    // 960 samples is one of them while 1024 is not.
    auto framing = TwentyMilliseconds(parts);
    AudioInfoGeneratingFilter info(parts.bufferFactory, nullptr, std::make_shared<OpusAudioInfoReader>(parts.utilities),
                                   parts.logger);
    const auto frames = test::Filter(framing, input);
    ASSERT_EQ(frames.size(), source.size() / 960);
    const auto packets = test::Filter(info, test::Filter(*parts.Encoder(), frames));
    // One packet for each frame: the encoder holds none back and the info filter drops none.
    ASSERT_EQ(packets.size(), frames.size());
    const auto decoded = test::Concatenate(test::Filter(*parts.Decoder(), packets));
    // Must stop the test on failure, as the slices below read up to sample 29760 of the decoded
    // audio.
    ASSERT_GE(decoded.size(), frames.size() * 960);

    // Past the codec's start-up, the decoded sine matches the source within the codec's delay.
    const std::vector<int16_t> reference(source.begin() + 4800, source.begin() + 4800 + 24000);
    const std::vector<int16_t> heard(decoded.begin() + 4800, decoded.begin() + 4800 + 24000 + 960);
    size_t lag = 0;
    // A 440 Hz sine repeats about every 109 samples, so several lags within 480 match almost
    // equally well. The lag is therefore reported and not checked; the test rests on the
    // correlation.
    const double correlation = BestCorrelation(reference, heard, 480, &lag);
    EXPECT_GT(correlation, 0.99) << "lag " << lag;
    ::testing::Test::RecordProperty("OpusCorrelation", std::to_string(correlation));
    ::testing::Test::RecordProperty("OpusLagSamples", std::to_string(lag));
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
