/*
 * Covers two parts that inspect audio without coding it: a reader that takes channels, rate and
 * sample count from an Opus packet, and a filter that watches the sample rate of PCM payloads. The
 * reader is given packets made by the real encoder and one cut short by hand. The filter keeps the
 * first rate it saw between calls, so the order of the payloads in its test matters.
 */
#include "OpusTestStreams.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "Media/Audio/OpusAudioInfoReader.h"
#include "Media/Audio/OpusSampleRateCompatibilityCheckFilter.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

TEST(OpusInspectionTest, ReadsTheAudioInfoOfOurPackets) {
    const OpusParts parts;
    const OpusAudioInfoReader reader(parts.utilities);
    for (MediaProtocol protocol : {MediaProtocol::kPcm, MediaProtocol::kMp4aLatm, MediaProtocol::kPcmu}) {
        EXPECT_FALSE(reader.IsSupported(protocol)) << protocol;
    }
    EXPECT_TRUE(reader.IsSupported(MediaProtocol::kOpus));

    for (AudioChannels channels : {AudioChannels::kMono, AudioChannels::kStereo}) {
        // Two frames are encoded and the second is read, so the check is not limited to the first
        // packet of a stream.
        const auto packets = Filter(*parts.Encoder(), ToneFrames(parts, channels, 48000, 2));
        AudioPayloadInfo info;
        ASSERT_TRUE(reader.TryGetAudioInfo(packets[1]->GetMediaData()->GetDirectPointer(), &info));
        EXPECT_EQ(info.channels, channels);
        EXPECT_EQ(info.sampleRate, 48000u);
        EXPECT_EQ(info.samples, 960u);
    }

    // Channels and rate readable, the frame count byte missing: the info stays as it was.
    const uint8_t codeThree = 31 << 3 | 3;
    AudioPayloadInfo untouched;
    // A marker that no successful read of these packets would give, as those report 960.
    untouched.samples = 7;
    const tavrin::test::ExpectedDebugAssertions reports;
    // The byte is 31 * 8 + 3 = 251: full band, mono, frame code 3, which needs a second byte for
    // the number of frames. A reader that filled in the fields one after the other would leave
    // channels and rate changed here.
    EXPECT_FALSE(reader.TryGetAudioInfo(Bytes(*parts.bufferFactory, &codeThree, 1)->GetDirectPointer(), &untouched));
    EXPECT_EQ(untouched.samples, 7u);
    EXPECT_EQ(untouched.channels, AudioChannels::kNone);
}

// Carries no samples at all, so the rate and the stamp are the only things that differ between
// these payloads.
std::shared_ptr<Payload> Pcm(const OpusParts& parts, uint64_t rate, uint64_t rtp) {
    return AudioPayload(MediaProtocol::kPcm, parts.bufferFactory->CreateBuffer(0, 0), AudioChannels::kMono, rate, 0,
                        rtp);
}

TEST(OpusInspectionTest, StopsRatesOpusCannotEncode) {
    const OpusParts parts;
    OpusSampleRateCompatibilityCheckFilter filter(parts.logger);
    const tavrin::test::ExpectedDebugAssertions reports;
    // Even as the very first payload, with no earlier rate to compare, 44.1 kHz is refused by an
    // exception.
    EXPECT_THROW(Filter(filter, {Pcm(parts, 44100, 0)}), system::TavrinException);
    // The first rate stays the reference.
    const auto passed =
        Filter(filter, {Pcm(parts, 48000, 960), pipeline::test::MakeControl(1), Pcm(parts, 16000, 1920)});
    // A change between rates is reported but does not stop the payload, and the control payload
    // passes between them.
    EXPECT_EQ(passed.size(), 3u);
    EXPECT_EQ(reports.CountContaining("Change from [44100Hz to [48000Hz] is detected."), 1u);
    EXPECT_EQ(reports.CountContaining("Change from [44100Hz to [16000Hz] is detected."), 1u);
    // The total shows that neither the refusal nor the control payload added a report of its own.
    EXPECT_EQ(reports.Count(), 2u);
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
