// Loudness of raw audio from the peak of its last 500 ms, measured once a second of media time, and
// the silence a muted track sends in place of its audio.
#include "OpusTestStreams.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "Media/Audio/AudioIntensityDetectionStrategy.h"
#include "Media/Audio/AudioMuteStrategy.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::audio::AudioChannels;

// Payloads are built so that a single sample decides the peak. The expected level is then worked
// out from that one value, and the rest is silence.
class AudioIntensityAndMuteTest : public ::testing::Test {
protected:
    // 20 ms of mono 16-bit PCM, silent but for one sample.
    std::shared_ptr<Payload> Pcm(int16_t loudest, int64_t timeStamp, uint64_t rate = 48000) const {
        // A fiftieth of a second: 960 samples at 48 kHz, 882 at 44.1 kHz. The buffer size below is
        // twice that, two bytes a sample.
        std::vector<int16_t> samples(rate / 50, 0);
        samples[samples.size() / 2] = loudest;
        return test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*bufferFactory_, samples.data(), samples.size() * 2),
                                  AudioChannels::kMono, rate, samples.size(), 0, timeStamp);
    }

    std::shared_ptr<Payload> Float(float loudest, size_t samples, int64_t timeStamp = 0) const {
        std::vector<float> values(samples, 0.0f);
        // For 960 samples the loud one is at index 320. A count of 0 would write outside the
        // vector, so callers must pass at least 1.
        values[samples / 3] = loudest;
        return test::AudioPayload(MediaProtocol::kPcmFloat, test::Bytes(*bufferFactory_, values.data(), samples * 4),
                                  AudioChannels::kMono, 48000, samples, 0, timeStamp);
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
};

TEST_F(AudioIntensityAndMuteTest, LevelsFollowThePeakAgainstMinus55AndMinus70Decibels) {
    // Level 0 stands for loud, 1 for a peak between the two limits and 2 for quiet. The value 60
    // sits just above the upper limit at -54.7 dB, and 10 just below the lower one at -70.3 dB.
    struct Case {
        int16_t loudest;
        uint8_t level;
    };
    // 10: -70.3 dB; 20: -64.3 dB; 60: -54.7 dB; 1000: -30.3 dB; -32768: a little above 0 dB.
    const std::vector<Case> cases = {{0, 2}, {10, 2}, {20, 1}, {60, 0}, {1000, 0}, {-32768, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loudest);
        // A strategy holds its peak for a second of media time, and all cases use time stamp 0, so
        // each needs a strategy of its own.
        AudioIntensityDetectionStrategy strategy(bufferFactory_);
        EXPECT_EQ(strategy.GetIntensityLevel(Pcm(c.loudest, 0)), c.level);
    }
    AudioIntensityDetectionStrategy floats(bufferFactory_);
    // Float samples are measured against a full scale of 1.0: 20 * log10(0.001) = -60 dB, between
    // the limits.
    EXPECT_EQ(floats.GetIntensityLevel(Float(0.001f, 960)), 1) << "-60 dB";
    // With no samples there is no peak to take a logarithm of; the answer is the lowest finite
    // double, which is below both limits.
    EXPECT_EQ(floats.CalculatePeakVolumeInDb(nullptr, 0), std::numeric_limits<double>::lowest());
}

TEST_F(AudioIntensityAndMuteTest, ThePeakHoldsForASecondOfMediaTimeAndCoversTheLast500Milliseconds) {
    AudioIntensityDetectionStrategy strategy(bufferFactory_);
    // The first payload is measured at once and is itself part of the measurement, so the loud
    // sample counts immediately.
    EXPECT_EQ(strategy.GetIntensityLevel(Pcm(1000, 0)), 0);
    // Silence from 20 ms to 980 ms: less than a second has passed since the measurement at 0, so
    // level 0 stays although the newest audio is quiet.
    for (int64_t t = 20000; t < 1000000; t += 20000) {
        ASSERT_EQ(strategy.GetIntensityLevel(Pcm(0, t)), 0) << "held at " << t;
    }
    // A time stamp that runs backwards gives a negative distance to the last measurement, which
    // does not count as a second gone by.
    EXPECT_EQ(strategy.GetIntensityLevel(Pcm(0, -5000000)), 0) << "an earlier time stamp uses the held peak";
    // Exactly one second is enough for a new measurement. Its 500 ms hold silent payloads only, so
    // the level goes from 0 to 2.
    EXPECT_EQ(strategy.GetIntensityLevel(Pcm(0, 1000000)), 2) << "the loud sample is more than 500 ms back";

    // A loud sample within the last 500 ms counts at the next measurement.
    AudioIntensityDetectionStrategy recent(bufferFactory_);
    EXPECT_EQ(recent.GetIntensityLevel(Pcm(0, 0)), 2);
    for (int64_t t = 20000; t < 1000000; t += 20000) {
        // The loud payload at 600 ms does not change the held level when it arrives. At 1000 ms
        // the last 500 ms of audio begin at about 520 ms and include it, so that measurement gives
        // 0.
        recent.GetIntensityLevel(Pcm(t == 600000 ? 1000 : 0, t));
    }
    EXPECT_EQ(recent.GetIntensityLevel(Pcm(0, 1000000)), 0);
}

TEST_F(AudioIntensityAndMuteTest, AFormatChangeStartsTheMeasurementAgain) {
    AudioIntensityDetectionStrategy strategy(bufferFactory_);
    EXPECT_EQ(strategy.GetIntensityLevel(Pcm(1000, 0)), 0);
    // Only 20 ms have passed, so at an unchanged rate the held level 0 would be returned. The 2
    // shows both that a new measurement was made and that the loud 48 kHz sample no longer counts.
    EXPECT_EQ(strategy.GetIntensityLevel(Pcm(0, 20000, 44100)), 2) << "44.1 kHz empties the ring and measures";
}

TEST_F(AudioIntensityAndMuteTest, OtherMediaAndCodedAudioAreReportedAsLoud) {
    AudioIntensityDetectionStrategy strategy(bufferFactory_);
    tavrin::test::ExpectedDebugAssertions expected;
    // The samples are silent and would measure as level 2. A result of 0 therefore comes from the
    // refusal of the media type, not from the data.
    const auto video = pipeline::PayloadBuilder(Pcm(0, 0)).WithMediaType(MediaType::kVideo).BuildPayload();
    EXPECT_EQ(strategy.GetIntensityLevel(video), 0);
    // Only the protocol label changes here, while the bytes stay raw PCM: the label alone decides
    // whether the payload is measured.
    const auto opus = pipeline::PayloadBuilder(Pcm(0, 0)).WithMediaProtocol(MediaProtocol::kOpus).BuildPayload();
    EXPECT_EQ(strategy.GetIntensityLevel(opus), 0);
    EXPECT_EQ(expected.CountContaining("Cannot process non-audio packets, received: ["), 1u);
    EXPECT_EQ(expected.CountContaining("Input format cannot be processed for payload: ["), 1u);
}

TEST_F(AudioIntensityAndMuteTest, MutingGivesZerosOfTheSameSizeAndKeepsEverythingElse) {
    const AudioMuteStrategy strategy(bufferFactory_, nullptr);
    // 960 float samples of 4 bytes make the 3840 bytes expected below, and the one sample of 0.5
    // makes the input differ from silence.
    auto payload = Float(0.5f, 960, 123456);
    payload = pipeline::PayloadBuilder(payload).WithSequenceNumber(77).BuildPayload();
    const auto muted = strategy.DoMute(payload);
    ASSERT_NE(muted, payload);
    EXPECT_EQ(muted->GetMediaData()->GetSize(), 3840u);
    const auto bytes = memory::BufferUtilities::BufferToString(muted->GetMediaData());
    // The length is given explicitly because the string consists of zero bytes, which would
    // otherwise end it.
    EXPECT_EQ(bytes, std::string(3840, '\0'));
    EXPECT_EQ(muted->GetTimeStamp(), payload->GetTimeStamp());
    EXPECT_EQ(muted->GetSequenceNumber(), 77u);
    EXPECT_EQ(muted->GetMediaProtocol(), MediaProtocol::kPcmFloat);
    EXPECT_EQ(muted->GetPayloadInfo().GetAudioInfo().samples, 960u);
    // Muting has to fill a buffer of its own: writing zeros into the shared input would silence it
    // for every other holder of the payload.
    EXPECT_NE(memory::BufferUtilities::BufferToString(payload->GetMediaData()), bytes) << "the input is untouched";

    const auto opus = pipeline::PayloadBuilder(payload).WithMediaProtocol(MediaProtocol::kOpus).BuildPayload();
    // Caught by hand because the message is checked as well as the type; the ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        strategy.DoMute(opus);
        ADD_FAILURE() << "opus was muted";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("Input format cannot be muted: [opus]"), std::string::npos);
    }
    const auto video = pipeline::PayloadBuilder(payload).WithMediaType(MediaType::kVideo).BuildPayload();
    EXPECT_THROW(strategy.DoMute(video), system::TavrinException);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
