/*
 * Runs the u-law encoder and decoder on hand-made payloads, first against known pairs of samples
 * and codes, then on stamps, foreign media, odd input and finally against ffmpeg. Pcm and Ulaw
 * build the input and Codes reads raw bytes back out. The filters work payload by payload, so one
 * encoder and one decoder serve a whole test. The last test needs an ffmpeg program that can be
 * run, and compares both directions separately because the two encoders may round differently.
 */
#include "OpusTestStreams.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "MediaTest/CountedDrops.h"
#include "PipelineTest/TestPayloads.h"

#include "Media/Audio/LinearToUlawPcmConversionFilter.h"
#include "Media/Audio/UlawToLinearPcmConversionFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace test {
namespace {

using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;

// The extra bytes follow the last whole sample and are not included in the declared sample count,
// which gives a payload whose size is not a multiple of 2.
std::shared_ptr<Payload> Pcm(const OpusParts& parts, const std::vector<int16_t>& samples, size_t extraBytes = 0) {
    std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    bytes.append(extraBytes, '\x55');
    return AudioPayload(MediaProtocol::kPcm, Bytes(*parts.bufferFactory, bytes.data(), bytes.size()),
                        AudioChannels::kMono, 8000, samples.size(), 1234, 5678);
}

// The declared stereo, 16000 Hz and single sample do not describe the codes. The decoder is
// expected to go by the bytes and to declare mono at 8000 Hz.
std::shared_ptr<Payload> Ulaw(const OpusParts& parts, const std::string& codes) {
    return AudioPayload(MediaProtocol::kPcmu, Bytes(*parts.bufferFactory, codes.data(), codes.size()),
                        AudioChannels::kStereo, 16000, 1, 4321, 8765);
}

// Copies the media data byte for byte whatever its format, so it serves for decoded PCM too.
std::string Codes(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    std::string codes(data->GetSize(), '\0');
    if (!codes.empty()) {
        std::memcpy(codes.data(), data->GetDirectPointer()->GetPointer(), codes.size());
    }
    return codes;
}

TEST(UlawConversionTest, ConvertsSamplesAsTheG711Reference) {
    const OpusParts parts;
    LinearToUlawPcmConversionFilter encoder(parts.bufferFactory);
    UlawToLinearPcmConversionFilter decoder(parts.bufferFactory);
    // Codes are stored inverted, with the top bit set for samples that are not negative: 100 gives
    // 0xF2 and -100 gives 0x72. The values 1 and -1 are not mirrored, because the two lowest bits
    // are shifted away first: 1 becomes 0 and shares the code of silence, while -1 stays -1 and
    // gets the next code.
    const std::vector<std::pair<int16_t, uint8_t>> encoded = {{0, 0xFF},    {1, 0xFF},     {-1, 0x7E},
                                                              {4, 0xFE},    {100, 0xF2},   {-100, 0x72},
                                                              {1000, 0xCE}, {32767, 0x80}, {-32768, 0x00}};
    for (const auto& [sample, code] : encoded) {
        const auto outputs = Filter(encoder, {Pcm(parts, {sample})});
        ASSERT_EQ(outputs.size(), 1u);
        EXPECT_EQ(Codes(*outputs[0]), std::string(1, static_cast<char>(code))) << sample;
    }
    // Zero has two codes, 0x7F and 0xFF. The largest result is 32124, so 32767, encoded above as
    // 0x80, does not come back as it was.
    const std::vector<std::pair<uint8_t, int16_t>> decoded = {{0x00, -32124}, {0x80, 32124}, {0x7E, -8}, {0xFE, 8},
                                                              {0x70, -120},   {0xF0, 120},   {0x7F, 0},  {0xFF, 0}};
    for (const auto& [code, sample] : decoded) {
        const auto outputs = Filter(decoder, {Ulaw(parts, std::string(1, static_cast<char>(code)))});
        ASSERT_EQ(outputs.size(), 1u);
        EXPECT_EQ(Samples(*outputs[0]), std::vector<int16_t>{sample}) << static_cast<int>(code);
    }
}

TEST(UlawConversionTest, KeepsTheStampsAndDeclaresMonoAt8000Hz) {
    const OpusParts parts;
    LinearToUlawPcmConversionFilter encoder(parts.bufferFactory);
    UlawToLinearPcmConversionFilter decoder(parts.bufferFactory);
    // 160 samples and one byte more, 321 bytes in all. At 8000 Hz this is 20 ms, the duration
    // expected after decoding.
    const auto pcm = Pcm(parts, std::vector<int16_t>(160, 300), 1);
    const auto ulaw = Filter(encoder, {pcm});
    ASSERT_EQ(ulaw.size(), 1u);
    EXPECT_EQ(ulaw[0]->GetMediaProtocol(), MediaProtocol::kPcmu);
    EXPECT_EQ(ulaw[0]->GetMediaData()->GetSize(), 160u) << "the odd byte is dropped";
    EXPECT_EQ(ulaw[0]->GetRtpTimeStamp(), 1234u);
    EXPECT_EQ(ulaw[0]->GetTimeStamp(), pcm->GetTimeStamp());
    EXPECT_EQ(ulaw[0]->GetPayloadInfo().GetAudioInfo().samples, 160u);

    const auto linear = Filter(decoder, ulaw);
    ASSERT_EQ(linear.size(), 1u);
    EXPECT_EQ(linear[0]->GetMediaProtocol(), MediaProtocol::kPcm);
    EXPECT_EQ(linear[0]->GetMediaData()->GetSize(), 320u);
    EXPECT_EQ(linear[0]->GetDuration(), std::chrono::microseconds(20000));
    const auto& info = linear[0]->GetPayloadInfo().GetAudioInfo();
    EXPECT_EQ(info.channels, AudioChannels::kMono);
    EXPECT_EQ(info.sampleRate, 8000u);
    EXPECT_EQ(info.samples, 160u);

    // A payload without codes still comes out, with no samples, although Ulaw declares one.
    const auto empty = Filter(decoder, {Ulaw(parts, "")});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0]->GetDuration(), std::chrono::microseconds(0));
    EXPECT_EQ(empty[0]->GetPayloadInfo().GetAudioInfo().samples, 0u);
    // A single byte is less than a sample, so the encoder emits a payload without data.
    EXPECT_EQ(Filter(encoder, {Pcm(parts, {}, 1)})[0]->GetMediaData()->GetSize(), 0u);
}

TEST(UlawConversionTest, PassesOtherMediaAndDropsOtherAudio) {
    const OpusParts parts;
    LinearToUlawPcmConversionFilter encoder(parts.bufferFactory);
    UlawToLinearPcmConversionFilter decoder(parts.bufferFactory);
    const auto video = pipeline::test::MakeVideo(1);
    const auto control = pipeline::test::MakeControl(2);
    const auto opus =
        AudioPayload(MediaProtocol::kOpus, Bytes(*parts.bufferFactory, "x", 1), AudioChannels::kMono, 48000, 960, 0);
    // Covers both filters, so a count of 1 for each message also shows that neither filter raised
    // the other's.
    const tavrin::test::ExpectedDebugAssertions reports;
    for (pipeline::ISharedPayloadFilter* filter : std::vector<pipeline::ISharedPayloadFilter*>{&encoder, &decoder}) {
        // Opus is neither the PCM that the encoder takes nor the PCMU that the decoder takes, so
        // both drop it.
        const auto outputs = Filter(*filter, {video, control, opus});
        ASSERT_EQ(outputs.size(), 2u);
        EXPECT_EQ(outputs[0], video);
        EXPECT_EQ(outputs[1], control);
    }
    EXPECT_EQ(reports.CountContaining("U-law encoding requires signed 16-bit fixed point PCM input"), 1u);
    EXPECT_EQ(reports.CountContaining("U-law decoding requires 8-bit PCMU input"), 1u);
}

// Every byte is a u-law code, so received PCMU of any length or content decodes: one sample per
// byte, nothing counted and nothing asserted, and the next payload decodes as ever.
TEST(UlawConversionTest, AnyReceivedBytesDecodeOneSamplePerByte) {
    const OpusParts parts;
    UlawToLinearPcmConversionFilter decoder(parts.bufferFactory);
    std::string garbage(256, '\0');
    for (size_t index = 0; index < garbage.size(); ++index) {
        // 101 is odd and so shares no factor with 256: the lowest byte of index * 101 takes every
        // value once, in mixed order, such as 0, 101, 202, 47.
        garbage[index] = static_cast<char>(index * 101);
    }
    const struct Case {
        const char* name;
        std::string codes;
    } cases[] = {
        {"truncated: no byte", ""},
        {"one odd byte", "\x7e"},
        {"garbage: every code", garbage},
        {"oversized: 64 KiB in one packet", std::string(65536, '\x80')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tavrin::test::CountedDrops drops;
        // The second payload, all 0xFF, must decode to 160 zeros, which shows that the first left
        // nothing behind in the decoder.
        const auto outputs = Filter(decoder, {Ulaw(parts, c.codes), Ulaw(parts, std::string(160, '\xff'))});
        ASSERT_EQ(outputs.size(), 2u);
        EXPECT_EQ(outputs[0]->GetPayloadInfo().GetAudioInfo().samples, c.codes.size());
        EXPECT_EQ(outputs[0]->GetMediaData()->GetSize(), 2 * c.codes.size());
        EXPECT_EQ(Samples(*outputs[1]), std::vector<int16_t>(160, 0)) << "the next payload";
        EXPECT_EQ(drops.Count(), 0u);
    }
}

// ffmpeg's pcm_mulaw against ours, both ways, on a 440 Hz tone rising over the whole amplitude range.
TEST(UlawConversionTest, MatchesFfmpegBothWays) {
    ScratchDirectory directory("ulaw");
    const std::string linearPath = directory.File("tone.s16");
    const std::string ulawPath = directory.File("tone.ulaw");
    const std::string backPath = directory.File("back.s16");
    // One second at 8000 Hz, so 8000 samples; the factor t lets the amplitude grow from 0 to 0.99.
    const std::vector<std::string> tone = {
        "ffmpeg", "-hide_banner", "-loglevel", "error",
        "-f",     "lavfi",        "-i",        "aevalsrc=0.99*sin(2*PI*440*t)*t:s=8000:d=1"};
    // Has to return nothing, since ASSERT_EQ leaves a function without a value. It ends this
    // lambda, not the test.
    auto run = [&](std::vector<std::string> arguments) {
        const auto result = ExternalProcess::Run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    };
    // Takes the arguments by value, so tone stays as it is for the second call.
    auto with = [&](std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    run(with(tone, {"-f", "s16le", "-c:a", "pcm_s16le", linearPath}));
    run(with(tone, {"-f", "mulaw", "-c:a", "pcm_mulaw", ulawPath}));
    // A raw u-law file has no header, so its rate and channel count must be given, and before -i
    // to apply to the input.
    run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "mulaw", "-ar", "8000", "-ac", "1", "-i", ulawPath, "-f",
         "s16le", backPath});
    const std::string linear = directory.ReadFile("tone.s16");
    const std::string ulaw = directory.ReadFile("tone.ulaw");
    const std::string back = directory.ReadFile("back.s16");
    // 8000 samples make 16000 bytes of PCM and 8000 codes.
    ASSERT_EQ(linear.size(), 16000u);
    ASSERT_EQ(ulaw.size(), 8000u);

    const OpusParts parts;
    LinearToUlawPcmConversionFilter encoder(parts.bufferFactory);
    UlawToLinearPcmConversionFilter decoder(parts.bufferFactory);
    const auto ours =
        Filter(encoder, {AudioPayload(MediaProtocol::kPcm, Bytes(*parts.bufferFactory, linear.data(), linear.size()),
                                      AudioChannels::kMono, 8000, 8000, 0)});
    ASSERT_EQ(ours.size(), 1u);
    // ffmpeg's encoder rounds to the nearest code where the reference truncates: the codes agree
    // or are neighbours.
    const std::string codes = Codes(*ours[0]);
    ASSERT_EQ(codes.size(), ulaw.size());
    size_t equal = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Compared as unsigned, since char may be signed: 0x80 and 0x7F would otherwise be 255
        // apart instead of 1.
        const int difference = static_cast<uint8_t>(codes[i]) - static_cast<uint8_t>(ulaw[i]);
        ASSERT_LE(std::abs(difference), 1) << "sample " << i;
        equal += difference == 0 ? 1 : 0;
    }
    // More than 7200 of the 8000 codes must be equal, so being a neighbour throughout is not
    // enough.
    EXPECT_GT(equal, codes.size() * 9 / 10);
    // Decodes ffmpeg's codes rather than ours, so that differences in encoding do not count here
    // and the result must match byte for byte.
    const auto decoded = Filter(decoder, {Ulaw(parts, ulaw)});
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(Codes(*decoded[0]), back) << "our samples for ffmpeg's codes";
}

}  // namespace
}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
