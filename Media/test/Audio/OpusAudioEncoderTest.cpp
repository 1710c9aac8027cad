/*
 * Drives the Opus encoder as a payload filter and compares what comes out: payload fields, output
 * timestamps, thrown texts and reported debug assertions. A test feeds PCM payloads through Filter
 * and then reads the outputs or the printed state of the encoder. The encoder is set up by the
 * first audio payload rather than at construction, so settings have to be made before that payload
 * to take part in the set-up. Encoder and time line carry over from one Filter call to the next on
 * the same object, and several tests depend on that.
 */
#include "OpusTestStreams.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <opus/opus.h>

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

// Gives the printed state from the first ", " on, so that it can be compared as fixed text. Print
// has to write a ", " somewhere: without one, substr throws std::out_of_range.
std::string OpusAudioEncoderPrinted(const pipeline::ISharedPayloadFilter& filter) {
    std::ostringstream stream;
    filter.Print(&stream);
    const std::string text = stream.str();
    // The address is the object's own.
    return text.substr(text.find(", "));
}

// Sizes the buffer to match the audio info it is sent with: 960 stereo samples need 960 * 2 * 2 =
// 3840 bytes. The product relies on the enumerator's value being its channel count. Nothing is
// written to the buffer here, so tests should judge timestamps, counts and errors by it, not
// sound.
std::shared_ptr<Payload> Silence(const OpusParts& parts, AudioChannels channels, uint64_t rate, uint64_t samples,
                                 uint64_t rtp) {
    const size_t size = samples * static_cast<size_t>(channels) * 2;
    return AudioPayload(MediaProtocol::kPcm, parts.bufferFactory->CreateBuffer(size, size), channels, rate, samples,
                        rtp);
}

// Turns a refusal into text that can be searched. Just TavrinException is caught, so an exception
// of another type leaves this function and fails the test. The fallback text matches none of the
// expected messages, which makes a missing throw fail as well.
std::string ThrownText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "nothing thrown";
}

TEST(OpusAudioEncoderTest, PassesOtherMediaAndStampsTheOpusClock) {
    const OpusParts parts;
    const auto encoder = parts.Encoder();
    // Before the first audio payload there is no encoder to ask, hence N/A and a multiplier of 0,
    // while the loss, complexity and dtx settings already show their starting values.
    EXPECT_EQ(OpusAudioEncoderPrinted(*encoder),
              ", encoderAudioChannels=N/A, encoderSampleRate=N/A, rtpTimeStampMultiplier=0, bitRate=0, "
              "packetLossPercent=5, complexity=9, dtx=0]");
    const auto video = pipeline::test::MakeVideo(3);
    const auto control = pipeline::test::MakeControl(4);
    const auto passed = Filter(*encoder, {video, control});
    ASSERT_EQ(passed.size(), 2u);
    // Comparing the shared pointers proves that the same objects come through, not copies of them.
    EXPECT_EQ(passed[0], video);
    EXPECT_EQ(passed[1], control);
    EXPECT_NE(OpusAudioEncoderPrinted(*encoder).find("encoderAudioChannels=N/A"), std::string::npos)
        << "no set-up for other media";

    // Three 20 ms stereo frames of 960 samples per channel. At 48 kHz one sample is one RTP tick,
    // so the outputs are expected at 0, 960 and 1920.
    const auto tone = ToneFrames(parts, AudioChannels::kStereo, 48000, 3);
    const auto encoded = Filter(*encoder, tone);
    ASSERT_EQ(encoded.size(), 3u);
    for (size_t i = 0; i < encoded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(encoded[i]->GetMediaType(), MediaType::kAudio);
        EXPECT_EQ(encoded[i]->GetMediaProtocol(), MediaProtocol::kOpus);
        EXPECT_EQ(encoded[i]->GetRtpTimeStamp(), 960 * i);
        // Sequence number and time stamp are the input's own; the RTP time stamp is computed anew
        // by the encoder.
        EXPECT_EQ(encoded[i]->GetSequenceNumber(), tone[i]->GetSequenceNumber());
        EXPECT_EQ(encoded[i]->GetTimeStamp(), tone[i]->GetTimeStamp());
        const auto& info = encoded[i]->GetPayloadInfo().GetAudioInfo();
        EXPECT_EQ(info.channels, AudioChannels::kStereo);
        EXPECT_EQ(info.sampleRate, 48000u);
        EXPECT_EQ(info.samples, 960u);
        EXPECT_GT(encoded[i]->GetMediaData()->GetSize(), 0u);
        // 3840 bytes is the size of the PCM frame (960 samples * 2 channels * 2 bytes), so a
        // payload passed on without encoding would fail here.
        EXPECT_LT(encoded[i]->GetMediaData()->GetSize(), 3840u);
        const auto packet = encoded[i]->GetMediaData()->GetDirectPointer();
        // The packet itself is asked too, because the payload info could be right while the
        // encoded bytes say something else.
        EXPECT_EQ(opus_packet_get_nb_channels(packet->GetPointer()), 2);
        EXPECT_EQ(opus_packet_get_nb_samples(packet->GetPointer(), static_cast<opus_int32>(packet->GetLength()), 48000),
                  960);
    }
    // libopus reads back the settings of the set-up.
    EXPECT_NE(OpusAudioEncoderPrinted(*encoder).find("encoderAudioChannels=kStereo, encoderSampleRate=48000Hz, "
                                                     "rtpTimeStampMultiplier=1"),
              std::string::npos)
        << OpusAudioEncoderPrinted(*encoder);
    EXPECT_NE(OpusAudioEncoderPrinted(*encoder).find("packetLossPercent=5, complexity=9, dtx=0]"), std::string::npos);
}

// The output time line starts at 0 whatever the first input stamp is, and then moves by the input
// step times 48000 / rate. At 16 kHz the step from 1000 to 1320 is 320 ticks, which gives 320 * 3
// = 960.
TEST(OpusAudioEncoderTest, ScalesInputTicksOntoTheOutputTimeLine) {
    struct Case {
        const char* name;
        AudioChannels channels;
        uint64_t rate;
        uint64_t samples;
        std::vector<uint64_t> input;
        std::vector<uint64_t> output;
        // How many times the complaint about a timestamp that does not increase is expected.
        size_t reports;
    };
    const std::vector<Case> cases = {
        {"16 kHz mono, three ticks per sample",
         AudioChannels::kMono,
         16000,
         320,
         {1000, 1320, 1640},
         {0, 960, 1920},
         0},
        {"8 kHz, six ticks per sample", AudioChannels::kMono, 8000, 160, {7, 167}, {0, 960}, 0},
        {"a step back moves the output back", AudioChannels::kMono, 48000, 960, {5000, 4680}, {0, UINT64_MAX - 319}, 1},
    };
    // Parts and encoder are new for each case, since a kept encoder would go on from the time line
    // of the case before. In the last case the step is 4680 - 5000 = -320, which in unsigned
    // arithmetic wraps from 0 to 2^64 - 320, written as UINT64_MAX - 319. The payload is still
    // encoded, with one report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpusParts parts;
        const auto encoder = parts.Encoder();
        Payloads inputs;
        for (uint64_t rtp : c.input) {
            inputs.push_back(Silence(parts, c.channels, c.rate, c.samples, rtp));
        }
        // Has to exist before Filter runs, as the assertions it counts are raised during that
        // call.
        const tavrin::test::ExpectedDebugAssertions reports;
        const auto outputs = Filter(*encoder, inputs);
        ASSERT_EQ(outputs.size(), c.output.size());
        for (size_t i = 0; i < outputs.size(); ++i) {
            EXPECT_EQ(outputs[i]->GetRtpTimeStamp(), c.output[i]) << i;
        }
        EXPECT_EQ(reports.CountContaining("expects incoming payloads' RTP timestamp to monotonically increase"),
                  c.reports);
    }
}

// Each action sends one payload that breaks a single condition, and the thrown text shows which
// check stopped it. The texts are searched for as parts of the message, because several of them go
// on with a print of the payload.
TEST(OpusAudioEncoderTest, RefusesWhatItCannotEncode) {
    struct Case {
        const char* name;
        std::function<void(OpusAudioEncoder&, const OpusParts&)> action;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"float PCM",
         [](OpusAudioEncoder& encoder, const OpusParts& parts) {
             // The 16-bit buffer is reused under the float protocol: the protocol alone is enough
             // for the refusal.
             const auto pcm = Silence(parts, AudioChannels::kMono, 48000, 960, 0);
             Filter(encoder,
                    {AudioPayload(MediaProtocol::kPcmFloat, pcm->GetMediaData(), AudioChannels::kMono, 48000, 960, 0)});
         },
         "Only input supported for Opus encoder is 16-bit PCM integers. Input received: ["},
        {"25 ms at 48 kHz",
         [](OpusAudioEncoder& encoder, const OpusParts& parts) {
             // 1200 samples at 48 kHz last 25 ms, above the limit of 960 samples or 20 ms.
             Filter(encoder, {Silence(parts, AudioChannels::kMono, 48000, 1200, 0)});
         },
         "Input frame is too large for Opus encoder. Input frame size in samples: 1200, max allowed: 960 full payload"},
        {"data shorter than its audio info",
         [](OpusAudioEncoder& encoder, const OpusParts& parts) {
             // 1920 bytes hold half of what the info promises: 960 samples * 2 channels * 2 bytes
             // = 3840. Without this check the encoder would read past the end of the buffer.
             const auto half = parts.bufferFactory->CreateBuffer(1920, 1920);
             Filter(encoder, {AudioPayload(MediaProtocol::kPcm, half, AudioChannels::kStereo, 48000, 960, 0)});
         },
         "PCM data of [1920] bytes is shorter than the [3840] bytes of its audio info"},
        {"a frame length that is no Opus frame duration",
         [](OpusAudioEncoder& encoder, const OpusParts& parts) {
             // 700 samples are below the limit of 960, so the size check lets them through and it
             // is libopus that refuses a length of about 14.6 ms.
             Filter(encoder, {Silence(parts, AudioChannels::kMono, 48000, 700, 0)});
         },
         "Opus Audio Encode Error, error code is [invalid argument] full payload ["},
        {"an expected loss above 100 %",
         [](OpusAudioEncoder& encoder, const OpusParts& parts) {
             // The setter takes the value without complaint; the error comes when the first
             // payload sets up the encoder.
             encoder.SetPacketLossPercent(101);
             Filter(encoder, {Silence(parts, AudioChannels::kMono, 48000, 960, 0)});
         },
         "Failed to set Opus packet loss percentage to [101]. Error: [invalid argument]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpusParts parts;
        const auto encoder = parts.Encoder();
        const std::string text = ThrownText([&]() { c.action(*encoder, parts); });
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

// Two kinds of failed set-up are told apart. A setting that libopus rejects throws, while a sample
// rate it rejects is reported by debug assertions and the payload is dropped. After either, a
// later good payload gets a working encoder.
TEST(OpusAudioEncoderTest, ASetUpThatFailedLeavesNoEncoderAndTheNextPayloadTriesAgain) {
    const OpusParts parts;
    const auto encoder = parts.Encoder();
    encoder->SetPacketLossPercent(101);
    EXPECT_THROW(Filter(*encoder, {Silence(parts, AudioChannels::kMono, 48000, 960, 0)}), system::TavrinException);
    // The half-made encoder must not be kept, or the next payload would be encoded without its
    // settings.
    EXPECT_NE(OpusAudioEncoderPrinted(*encoder).find("encoderAudioChannels=N/A"), std::string::npos);
    encoder->SetPacketLossPercent(0);
    EXPECT_EQ(Filter(*encoder, {Silence(parts, AudioChannels::kMono, 48000, 960, 0)}).size(), 1u);
    EXPECT_NE(OpusAudioEncoderPrinted(*encoder).find("packetLossPercent=0"), std::string::npos);

    // Declared outside the block because the result is still checked after the expected assertions
    // have gone out of scope.
    Payloads outputs;
    {
        const tavrin::test::ExpectedDebugAssertions reports;
        // 882 samples at 44.1 kHz are a regular 20 ms frame, so the rate is the one thing wrong
        // with this payload.
        outputs = Filter(*encoder, {Silence(parts, AudioChannels::kMono, 44100, 882, 960)});
        EXPECT_EQ(reports.CountContaining("Opus Audio Encoder Create error [invalid argument]"), 1u);
        EXPECT_EQ(reports.CountContaining("Unable to setup encoder for incoming payload: "), 1u);
    }
    EXPECT_TRUE(outputs.empty());
    // The same channels and rate as the encoder before the refused payload: made anew.
    outputs = Filter(*encoder, {Silence(parts, AudioChannels::kMono, 48000, 960, 1920)});
    ASSERT_EQ(outputs.size(), 1u);
    // The dropped payload leaves a gap and does not shift the time line: inputs at 0, 960 and 1920
    // give outputs at 0, none and 1920.
    EXPECT_EQ(outputs[0]->GetRtpTimeStamp(), 1920u);
}

TEST(OpusAudioEncoderTest, ARateChangeMakesANewEncoderOnTheSameTimeLine) {
    const OpusParts parts;
    const auto encoder = parts.Encoder();
    // Set once before any payload; the last check finds it again on the second encoder, so a new
    // set-up has to apply the stored settings.
    encoder->SetBitRate(64000);
    const auto outputs = Filter(*encoder, {Silence(parts, AudioChannels::kMono, 48000, 960, 100),
                                           Silence(parts, AudioChannels::kMono, 48000, 960, 1060),
                                           Silence(parts, AudioChannels::kMono, 16000, 320, 1380),
                                           Silence(parts, AudioChannels::kMono, 16000, 320, 1700)});
    ASSERT_EQ(outputs.size(), 4u);
    // 48 kHz ticks count once; after the change every input tick counts three times.
    EXPECT_EQ(outputs[1]->GetRtpTimeStamp(), 960u);
    // The step that crosses the change, 1380 - 1060 = 320, is already scaled by the new
    // multiplier: 960 + 960 = 1920. One more step of 320 leads to 2880.
    EXPECT_EQ(outputs[2]->GetRtpTimeStamp(), 960u + 3 * 320);
    EXPECT_EQ(outputs[3]->GetRtpTimeStamp(), 960u + 6 * 320);
    // The payload info names the rate of the PCM input, although the RTP time stamp runs on the 48
    // kHz clock.
    EXPECT_EQ(outputs[3]->GetPayloadInfo().GetAudioInfo().sampleRate, 16000u);
    EXPECT_NE(
        OpusAudioEncoderPrinted(*encoder).find("encoderSampleRate=16000Hz, rtpTimeStampMultiplier=3, bitRate=64000"),
        std::string::npos)
        << OpusAudioEncoderPrinted(*encoder);
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
