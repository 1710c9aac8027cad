// The AAC encoder over libavcodec: ADTS that ffprobe and ffmpeg read back to the tone, frames
// stamped with their first sample's times however the PCM is cut, the formats it refuses, and the
// filler frame and error texts that go with it.
#include "OpusTestStreams.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/AacAudioDecoder.h"
#include "Media/Audio/AacAudioEncoder.h"
#include "Media/Audio/AacFillerPayloadGenerator.h"
#include "Media/Audio/AacUtilities.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/TrivialRtpTimestampConversionStrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::audio::Audio;
using pipeline::audio::AudioChannels;
using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

// Fixture for the encoder tests. Tone makes PCM whose samples and times both follow from a sample
// index, so a test can cut one continuous signal into payloads of its choosing and still compute
// the stamp expected for each frame. Apply runs a payload through a filter and collects what comes
// out, for the encoder and for the decoder that checks it. The encoder carries samples over from
// one payload to the next, so payloads must be applied in the order of their index, and each test
// builds its own encoder.
class AacAudioEncoderTest : public ::testing::Test {
protected:
    std::shared_ptr<AacAudioEncoder> Encoder(uint64_t rate, AudioChannels channels) const {
        // A logger of its own: the rate limit of its warnings is the logger's.
        return std::make_shared<AacAudioEncoder>(Audio::Hertz(rate), channels, bufferFactory_, nullptr, clock_,
                                                 logger_->Clone());
    }

    // 440 Hz on every channel, samples per channel from first on.
    std::shared_ptr<Payload> Tone(uint64_t rate, AudioChannels channels, size_t first, size_t samples,
                                  uint64_t sequenceNumber = 1) const {
        // The enum's number serves as the channel count, here for the interleaving and later for
        // the text expected from ffprobe.
        const size_t count = static_cast<size_t>(channels);
        std::vector<int16_t> values(samples * count);
        for (size_t i = 0; i < samples; ++i) {
            // The phase comes from the absolute index, not from the start of the payload, so
            // consecutive payloads join without a jump. A jump would spread energy beside the 440
            // Hz that the tone checks measure.
            const double t = static_cast<double>(first + i) / static_cast<double>(rate);
            for (size_t c = 0; c < count; ++c) {
                values[i * count + c] = static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440 * t)));
            }
        }
        // The RTP time counts samples from 7000, the time stamp microseconds from 1000000 with the
        // division truncated: first = 1920 at 48 kHz gives 8920 and 1040000.
        return test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*bufferFactory_, values.data(), values.size() * 2),
                                  channels, rate, samples, 7000 + first,
                                  1000000 + static_cast<int64_t>(first * 1000000 / rate), sequenceNumber);
    }

    // Takes the filter interface, so that encoder and decoder go through the same helper. Payloads
    // are returned in the order they were emitted, and an empty result means that nothing came out
    // of this call.
    static test::Payloads Apply(pipeline::ISharedPayloadFilter& filter, const std::shared_ptr<Payload>& payload) {
        test::Payloads out;
        // The callback holds a reference to the local vector, so it may only be called before
        // ApplyFilter returns.
        filter.ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& emitted) { out.push_back(emitted); });
        return out;
    }

    static std::string Printed(const pipeline::ISharedPayloadFilter& filter) {
        std::ostringstream printed;
        filter.Print(&printed);
        return printed.str();
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("AacEnc", boost::none, false);
};

// Checks the stream from outside first, with ffprobe for the header fields and ffmpeg for the
// sound, then with our own decoder. An error that our encoder and decoder had in common would pass
// the last check alone.
TEST_F(AacAudioEncoderTest, OurAdtsIsProbedAndDecodedByFfmpegAndByUsToTheTone) {
    ScratchDirectory scratch("aac-encoder");
    for (const auto channels : {AudioChannels::kMono, AudioChannels::kStereo}) {
        SCOPED_TRACE(static_cast<int>(channels));
        const auto encoder = Encoder(48000, channels);
        test::Payloads frames;
        // Fifty payloads of 960 samples make 48000, or 46 whole frames of 1024 with 896 samples
        // left waiting. The codec keeps one frame back and nothing flushes it, so about 45 frames
        // are expected, hence the bound of 40 below.
        for (size_t first = 0; first < 48000; first += 960) {
            for (const auto& frame : Apply(*encoder, Tone(48000, channels, first, 960))) {
                frames.push_back(frame);
            }
        }
        ASSERT_GT(frames.size(), 40u);
        // Each ADTS frame has its own header with its length, so the frames appended one after
        // another already form a readable file.
        std::string adts;
        for (const auto& frame : frames) {
            EXPECT_EQ(frame->GetMediaProtocol(), MediaProtocol::kMp4aLatm);
            EXPECT_EQ(frame->GetPayloadInfo().GetAudioInfo().samples, 1024u);
            adts += memory::BufferUtilities::BufferToString(frame->GetMediaData());
        }
        const std::string path = scratch.WriteFile("ours.aac", adts);
        const auto probe = ExternalProcess::Run({"ffprobe", "-v", "error", "-show_entries",
                                                 "stream=codec_name,profile,sample_rate,channels", "-of",
                                                 "default=noprint_wrappers=1", path});
        ASSERT_EQ(probe.exitCode, 0) << probe.errors;
        EXPECT_NE(probe.output.find("codec_name=aac"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("profile=LC"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("sample_rate=48000"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find("channels=" + std::to_string(static_cast<int>(channels))), std::string::npos)
            << probe.output;
        // Mixed down to one channel, so that the same tone check fits mono and stereo; both stereo
        // channels carry the same signal.
        const auto decode = ExternalProcess::Run(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-f", "s16le", "-ac", "1", "-"});
        ASSERT_EQ(decode.exitCode, 0) << decode.errors;
        std::vector<int16_t> ffmpeg(decode.output.size() / 2);
        std::memcpy(ffmpeg.data(), decode.output.data(), ffmpeg.size() * 2);
        // Also guards the next line: the size is unsigned, and subtracting 4800 from a shorter
        // result would wrap round.
        ASSERT_GT(ffmpeg.size(), 40000u);
        EXPECT_GT(test::ToneDominance(ffmpeg, 4800, ffmpeg.size() - 4800, 48000), 100.0);

        // A new decoder for each channel layout, so that no state of the mono stream reaches the
        // stereo one.
        AacAudioDecoder decoder(bufferFactory_, nullptr, logger_,
                                std::make_shared<pipeline::TrivialRtpTimestampConversionStrategy>());
        std::vector<int16_t> ours;
        for (const auto& frame : frames) {
            for (const auto& pcm : Apply(decoder, frame)) {
                const auto samples = test::FirstChannel(test::Samples(*pcm), static_cast<size_t>(channels));
                ours.insert(ours.end(), samples.begin(), samples.end());
            }
        }
        EXPECT_GT(test::ToneDominance(ours, 4800, ours.size() - 4800, 48000), 100.0);
    }
}

// Follows the count of waiting samples through payloads that do not match the frame size. A
// frame's time is that of the payload completing it, less the duration of the samples that were
// already waiting.
TEST_F(AacAudioEncoderTest, FramesCarryTheirFirstSamplesTimesHoweverThePcmIsCut) {
    tavrin::test::CapturingLogSink log;
    const auto encoder = Encoder(48000, AudioChannels::kMono);
    // 960-sample payloads: the first only waits, the second completes the codec's delay frame.
    EXPECT_TRUE(Apply(*encoder, Tone(48000, AudioChannels::kMono, 0, 960)).empty());
    EXPECT_TRUE(log.Contains(
        "Need [2048] bytes of input data before encoding. Added [1920] bytes, total accumulated [1920] bytes"));
    // The codec keeps one frame back (its warning falls in the rate limit the line above opened).
    EXPECT_TRUE(Apply(*encoder, Tone(48000, AudioChannels::kMono, 960, 960)).empty());
    // Two payloads brought 1920 samples and one frame took 1024, so 896 wait when this one
    // arrives. They last 18666.67 microseconds, truncated to 18666: the frame is stamped 1040000 -
    // 18666 = 1021334, with RTP time 8920 - 896 = 8024.
    const auto third = Tone(48000, AudioChannels::kMono, 1920, 960, 3);
    const auto out = Apply(*encoder, third);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetTimeStamp().count(), third->GetTimeStamp().count() - 18666) << "896 samples waited";
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), third->GetRtpTimeStamp() - 896);
    EXPECT_EQ(out[0]->GetSequenceNumber(), 3u);
    EXPECT_EQ(out[0]->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);

    // One payload of four frames and a half: four frames a frame apart, the half waiting.
    const auto large = Tone(48000, AudioChannels::kMono, 2880, 3776, 4);
    // After the third payload 2880 - 2048 = 832 samples wait. With 3776 more there are 4608, which
    // is four frames and 512 samples over.
    const auto many = Apply(*encoder, large);
    ASSERT_EQ(many.size(), 4u);
    for (size_t i = 0; i < many.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t waited = std::floor(832 * 1000000.0 / 48000);
        // The step is the truncated frame duration times the index, so the fraction lost adds up:
        // the fourth frame lies 63999 microseconds after the first, not 64000. The RTP times,
        // counted in samples, stay exact.
        EXPECT_EQ(many[i]->GetTimeStamp().count(), large->GetTimeStamp().count() - waited + 21333 * int64_t(i));
        EXPECT_EQ(many[i]->GetRtpTimeStamp(), large->GetRtpTimeStamp() - 832 + 1024 * i);
        // Frames take the sequence number of the payload that completed them, so all four share
        // one number.
        EXPECT_EQ(many[i]->GetSequenceNumber(), 4u);
    }
}

TEST_F(AacAudioEncoderTest, AFormatChangeStartsAfreshAndFramesFollowTheNewPayloadsAlone) {
    const auto encoder = Encoder(48000, AudioChannels::kStereo);
    Apply(*encoder, Tone(48000, AudioChannels::kStereo, 0, 1024));
    // The first 1024 samples filled a frame that the codec holds, and these 500 stay in the
    // accumulator, so the format change meets leftovers in both places.
    Apply(*encoder, Tone(48000, AudioChannels::kStereo, 1024, 500));
    EXPECT_NE(Printed(*encoder).find("sampleRate=48000Hz"), std::string::npos);
    // 44.1 kHz: the waiting samples are gone; after the delay frame, frames start at the payload's own time.
    EXPECT_TRUE(Apply(*encoder, Tone(44100, AudioChannels::kStereo, 0, 1024)).empty());
    const auto second = Tone(44100, AudioChannels::kStereo, 1024, 1024);
    const auto out = Apply(*encoder, second);
    ASSERT_EQ(out.size(), 1u);
    // Equality shows that no old samples were counted: had the 500 stereo samples survived, the
    // frame would be stamped 500 samples before its payload.
    EXPECT_EQ(out[0]->GetTimeStamp(), second->GetTimeStamp());
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), second->GetRtpTimeStamp());
    EXPECT_EQ(out[0]->GetPayloadInfo().GetAudioInfo().sampleRate, 44100u);
    EXPECT_EQ(Printed(*encoder),
              "AacAudioEncoder[audioChannels=kStereo, sampleRate=44100Hz, frameSizeInSamplesPerChannel=1024]");
}

// A refused format does not make the constructor fail. It logs the reason and leaves an encoder
// without a format, which drops audio but still passes other media through.
TEST_F(AacAudioEncoderTest, RefusesRatesAndLayoutsAacCannotCarryAndPassesOtherMedia) {
    struct Case {
        uint64_t rate;
        AudioChannels channels;
        std::string message;
    };
    const std::vector<Case> cases = {
        {7350, AudioChannels::kMono, "Unsupported sample rate [7350Hz]"},
        {44000, AudioChannels::kStereo, "Unsupported sample rate [44000Hz]"},
        {48000, AudioChannels::kSeven, "Unsupported channels values [kSeven]"},
        {48000, AudioChannels::kNone, "Unsupported channels values [kNone]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The sink must exist before the encoder, because the refusal is logged during
        // construction.
        tavrin::test::CapturingLogSink log;
        const auto encoder = Encoder(c.rate, c.channels);
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(Printed(*encoder),
                  "AacAudioEncoder[audioChannels=N/A, sampleRate=N/A, frameSizeInSamplesPerChannel=0]");
        if (c.channels != AudioChannels::kNone) {
            // At 2048 samples a working encoder would already give one frame, so the empty result
            // comes from the refusal and not from waiting for input.
            EXPECT_TRUE(Apply(*encoder, Tone(c.rate, c.channels, 0, 2048)).empty());
            EXPECT_TRUE(log.Contains("AacAudioEncoder isn't operational"));
        }
        const auto video = pipeline::PayloadBuilder(Tone(48000, AudioChannels::kMono, 0, 10))
                               .WithMediaType(MediaType::kVideo)
                               .BuildPayload();
        // Compares pointers: the very same payload must come out, not a copy. If nothing came out,
        // at(0) throws and fails the test instead of reading past the end.
        EXPECT_EQ(Apply(*encoder, video).at(0), video);
    }
    {
        tavrin::test::CapturingLogSink log;
        const auto encoder = Encoder(48000, AudioChannels::kEight);
        EXPECT_NE(Printed(*encoder).find("audioChannels=kEight"), std::string::npos) << "7.1 is carried";
        const auto opus = pipeline::PayloadBuilder(Tone(48000, AudioChannels::kMono, 0, 10))
                              .WithMediaProtocol(MediaProtocol::kOpus)
                              .BuildPayload();
        // Unlike video, audio in another protocol is dropped rather than passed on, even by an
        // encoder whose format is valid.
        EXPECT_TRUE(Apply(*encoder, opus).empty());
        EXPECT_TRUE(
            log.Contains("Only input supported for Aac encoder is 16-bit PCM integers. Input received: [opus]"));
    }
}

TEST_F(AacAudioEncoderTest, TheFillerIsOneSilentMonoFrameThatDecodes) {
    const AacFillerPayloadGenerator generator(bufferFactory_, nullptr, pipeline::PayloadIdentifier(55));
    pipeline::PayloadBuilder builder;
    // The trigger is a control payload without media data. The filler takes its sequence number
    // and times from it, while the identifier comes from the generator.
    const auto trigger = builder.WithMediaType(MediaType::kControl)
                             .WithSequenceNumber(12)
                             .WithTimeStamp(Payload::TimeStamp(777))
                             .WithRtpTimeStamp(4242)
                             .BuildPayload();
    const auto filler = generator.Generate(trigger);
    EXPECT_EQ(filler->GetMediaType(), MediaType::kAudio);
    EXPECT_EQ(filler->GetMediaProtocol(), MediaProtocol::kMp4aLatm);
    EXPECT_EQ(filler->GetMediaData()->GetSize(), 192u);
    EXPECT_EQ(filler->GetSequenceNumber(), 12u);
    EXPECT_EQ(filler->GetTimeStamp().count(), 777);
    EXPECT_EQ(filler->GetRtpTimeStamp(), 4242u);
    // 1024 samples at 48 kHz last 21333.33 microseconds, truncated.
    EXPECT_EQ(filler->GetDuration().count(), 21333);
    EXPECT_EQ(filler->GetPayloadIdentifier().GetValue(), 55u);
    EXPECT_EQ(filler->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
    EXPECT_EQ(filler->GetPayloadInfo().GetAudioInfo().samples, 1024u);
    // Two calls hand out the same buffer, so whoever receives a filler must not write into its
    // data.
    EXPECT_EQ(generator.Generate(trigger)->GetMediaData(), filler->GetMediaData()) << "one frame shared";

    AacAudioDecoder decoder(bufferFactory_, nullptr, logger_,
                            std::make_shared<pipeline::TrivialRtpTimestampConversionStrategy>());
    const auto pcm = Apply(decoder, filler);
    // The decoder gives its output for the very first frame, with no frame held back as in the
    // encoder.
    ASSERT_EQ(pcm.size(), 1u) << "libavcodec decodes the fixed frame";
    EXPECT_EQ(pcm[0]->GetPayloadInfo().GetAudioInfo().channels, AudioChannels::kMono);
    EXPECT_EQ(pcm[0]->GetPayloadInfo().GetAudioInfo().sampleRate, 48000u);
    // 1024 samples of one channel at two bytes each.
    EXPECT_EQ(pcm[0]->GetMediaData()->GetSize(), 2048u);
}

// Codes are matched exactly, not by range: 0x45 is unknown although 0x44 has a text. Unknown codes
// are printed in decimal, so 0x45 appears as 69.
TEST_F(AacAudioEncoderTest, ErrorTexts) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0x20, "Handle passed to function call was invalid"},
        {0x22, "Parameter not available"},
        {0x40, "General initialization error"},
        {0x44, "Meta data library initialization error"},
        {0x60, "The encoding process was interrupted by an unexpected error"},
        {0x80, "End of file reached"},
        {0, "Unknown Error Code [0]"},
        {0x45, "Unknown Error Code [69]"},
        {0x24, "Unknown Error Code [36]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AacUtilities::FormatErrorCode(c.first), c.second);
    }
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
