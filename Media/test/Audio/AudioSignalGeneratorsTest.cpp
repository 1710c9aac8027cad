/*
 * Checks two generators of 16-bit PCM frames: one alternates a tone and silence across the
 * channels, the other gives silence or noise. Apart from the refusal test, each test gets a
 * generator from a factory for a fixed channel layout, rate and frame length, then pulls frames
 * from it in sequence. The order matters for the test signal, because a generator carries its
 * position from frame to frame: frame sizes alternate and the tone changes channel with elapsed
 * audio. ToSamples turns the frames into numbers that can be compared and measured.
 */
#include "OpusTestStreams.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

// Copies the samples out, channels still interleaved, so the result outlives the temporary frame
// that callers pass in.
std::vector<int16_t> ToSamples(const memory::IBuffer& buffer) {
    std::vector<int16_t> samples(buffer.GetSize() / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), buffer.GetDirectPointer()->GetPointer(), buffer.GetSize());
    }
    return samples;
}

// 22050 Hz times 10 ms is 220.5 samples, which no single frame can hold. The sizes 221, 220, 221,
// 220 sum to 882, exactly 40 ms, so the stream does not drift from the clock.
TEST(AudioSignalGeneratorsTest, TheTestSignalKeepsUpWithWholeFrames) {
    const OpusParts parts;
    const AudioTestSignalGeneratorFactory factory(parts.bufferFactory);
    struct Case {
        uint64_t rate;
        int64_t frameMicroseconds;
        std::vector<size_t> samples;
        int64_t reported;
    };
    const std::vector<Case> cases = {
        {22050, 10000, {221, 220, 221, 220}, 10000},
        {48000, 10000, {480, 480, 480}, 10000},
        {48000, 20000, {960, 960}, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const auto generator = factory.CreateSignalGenerator(AudioChannels::kStereo, c.rate,
                                                             std::chrono::microseconds(c.frameMicroseconds));
        for (size_t expected : c.samples) {
            std::chrono::microseconds duration{0};
            const auto frame = generator->GenerateFrame(&duration);
            // Samples per channel, times 2 channels, times 2 bytes: 221 samples make 884 bytes.
            EXPECT_EQ(frame->GetSize(), expected * 2 * 2);
            // The tolerance admits both the nominal and the actual length of an uneven frame: 221
            // samples at 22050 Hz last about 10023 us and 220 about 9977 us.
            EXPECT_NEAR(static_cast<double>(duration.count()), static_cast<double>(c.reported), 50.0);
        }
    }
}

// Channel 0 plays 440 Hz at half of full scale for its first second, then falls silent; channel 1
// starts silent.
TEST(AudioSignalGeneratorsTest, TheTestSignalAlternatesToneAndSilence) {
    const OpusParts parts;
    const AudioTestSignalGeneratorFactory factory(parts.bufferFactory);
    const auto generator =
        factory.CreateSignalGenerator(AudioChannels::kStereo, 48000, std::chrono::microseconds(20000));
    std::vector<int16_t> interleaved;
    // 100 frames of 20 ms are 2 s, or 96000 samples per channel, enough to see both channels sound
    // once and rest once.
    for (size_t i = 0; i < 100; ++i) {
        const auto frame = ToSamples(*generator->GenerateFrame(nullptr));
        interleaved.insert(interleaved.end(), frame.begin(), frame.end());
    }
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        left.push_back(interleaved[i]);
        right.push_back(interleaved[i + 1]);
    }
    // Half of 32768 is 16384; the tolerance of 1 covers rounding.
    EXPECT_NEAR(*std::max_element(left.begin(), left.begin() + 48000), 16384, 1);
    // The windows stop 1000 samples short of the switch at sample 48000 and resume 1000 after it,
    // so the checks do not depend on the exact sample where it falls.
    EXPECT_GT(ToneDominance(left, 0, 47000, 48000), 1000.0);
    EXPECT_TRUE(std::all_of(right.begin(), right.begin() + 47000, [](int16_t v) { return v == 0; }));
    // The second second: channel 0 silent, channel 1 at 880 Hz.
    EXPECT_TRUE(std::all_of(left.begin() + 49000, left.end(), [](int16_t v) { return v == 0; }));
    EXPECT_GT(PowerAt(right, 49000, 96000, 880.0, 48000), 1000.0 * PowerAt(right, 49000, 96000, 440.0, 48000));
}

TEST(AudioSignalGeneratorsTest, SilenceIsZeroesOfTheFrameDuration) {
    const OpusParts parts;
    const SilenceAudioSignalGeneratorFactory factory(parts.bufferFactory);
    const auto generator =
        factory.CreateSignalGenerator(AudioChannels::kStereo, 16000, std::chrono::microseconds(2500));
    std::chrono::microseconds duration{0};
    const auto samples = ToSamples(*generator->GenerateFrame(&duration));
    EXPECT_EQ(duration, std::chrono::microseconds(2500));
    // 16000 Hz times 2.5 ms is 40 samples per channel, doubled for stereo.
    EXPECT_EQ(samples.size(), 40u * 2);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; }));
}

// Any noise level above 0 gives full-scale noise, fresh for every frame; 0 or less gives silence.
TEST(AudioSignalGeneratorsTest, ANoiseLevelAboveZeroGivesFullScaleNoise) {
    const OpusParts parts;
    for (const double level : {0.01, 1.0, 5.0}) {
        SCOPED_TRACE(level);
        const SilenceAudioSignalGeneratorFactory factory(parts.bufferFactory, nullptr, level);
        const auto generator =
            factory.CreateSignalGenerator(AudioChannels::kMono, 48000, std::chrono::microseconds(20000));
        const auto first = ToSamples(*generator->GenerateFrame(nullptr));
        const auto second = ToSamples(*generator->GenerateFrame(nullptr));
        ASSERT_EQ(first.size(), 960u);
        EXPECT_NE(first, second);
        const auto [low, high] = std::minmax_element(first.begin(), first.end());
        EXPECT_LT(*low, -20000);
        EXPECT_GT(*high, 20000);
        EXPECT_GE(*low, -32767) << "never -32768";
        double mean = 0;
        for (const auto sample : first) {
            mean += sample;
        }
        // A rough check for a constant offset. If the noise is uniform over the full scale, the
        // mean of 960 samples strays by about 611, so 3000 leaves nearly five times that.
        EXPECT_LT(std::abs(mean / first.size()), 3000.0);
    }
    const SilenceAudioSignalGeneratorFactory negative(parts.bufferFactory, nullptr, -1.0);
    const auto samples =
        ToSamples(*negative.CreateSignalGenerator(AudioChannels::kMono, 48000, std::chrono::microseconds(20000))
                       ->GenerateFrame(nullptr));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; }));
}

// A generator without channels or without a rate cannot size a frame (the test signal would divide by 0).
TEST(AudioSignalGeneratorsTest, GeneratorsRefuseNoChannelsAndNoRate) {
    const OpusParts parts;
    const AudioTestSignalGeneratorFactory tone(parts.bufferFactory);
    const SilenceAudioSignalGeneratorFactory silence(parts.bufferFactory);
    const std::vector<std::pair<AudioChannels, uint64_t>> cases = {{AudioChannels::kNone, 48000},
                                                                   {AudioChannels::kMono, 0}};
    for (const auto& [channels, rate] : cases) {
        SCOPED_TRACE(rate);
        // Both factories go through the shared interface, so the refusal is checked as part of its
        // contract; each case has just one bad argument, which shows that either alone is enough.
        for (const IAudioSignalGeneratorFactory* factory :
             std::vector<const IAudioSignalGeneratorFactory*>{&tone, &silence}) {
            EXPECT_THROW(factory->CreateSignalGenerator(channels, rate, std::chrono::microseconds(20000)),
                         system::TavrinException);
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
