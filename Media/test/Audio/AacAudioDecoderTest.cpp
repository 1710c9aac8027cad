// The AAC decoder over ADTS streams that ffmpeg's own AAC encoder wrote: one PCM payload per frame,
// whatever the payloads' cut, numbered with a skip at every break, and the same samples as ffmpeg's
// decoding of the file.
#include "OpusTestStreams.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "MediaTest/CountedDrops.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Media/Audio/AacAudioDecoder.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/TrivialRtpTimestampConversionStrategy.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
using pipeline::audio::AudioChannels;
using tavrin::test::ExternalProcess;
using tavrin::test::ScratchDirectory;
using Bytes = std::vector<uint8_t>;

// A second of 440 Hz at 48 kHz in stereo, AAC-LC in ADTS, by ffmpeg's native encoder.
class AacAudioDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory_ = new ScratchDirectory("aac-decoder");
        frames_ = new std::vector<Bytes>();
        ffmpegSamples_ = new std::vector<int16_t>();
        const std::string path = directory_->File("tone.aac");
        const auto encode = ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "sine=frequency=440:sample_rate=48000:duration=1", "-ac", "2", "-c:a",
                                                  "aac", "-b:a", "128k", "-f", "adts", path});
        ASSERT_EQ(encode.exitCode, 0) << encode.errors;
        const std::string file = directory_->ReadFile("tone.aac");
        // Split at the frame lengths of the ADTS headers.
        size_t offset = 0;
        while (offset + 7 <= file.size()) {
            const auto* header = reinterpret_cast<const uint8_t*>(file.data() + offset);
            ASSERT_EQ(header[0], 0xFF);
            const size_t length = ((header[3] & 0x03u) << 11) | (header[4] << 3) | (header[5] >> 5);
            frames_->emplace_back(header, header + length);
            offset += length;
        }
        const auto decode = ExternalProcess::Run(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-f", "s16le", "-ac", "2", "-"});
        ASSERT_EQ(decode.exitCode, 0) << decode.errors;
        ffmpegSamples_->resize(decode.output.size() / 2);
        std::memcpy(ffmpegSamples_->data(), decode.output.data(), ffmpegSamples_->size() * 2);
    }

    static void TearDownTestSuite() {
        delete frames_;
        delete ffmpegSamples_;
        delete directory_;
        frames_ = nullptr;
        ffmpegSamples_ = nullptr;
        directory_ = nullptr;
    }

    std::shared_ptr<AacAudioDecoder> Decoder() const {
        return std::make_shared<AacAudioDecoder>(bufferFactory_, nullptr, logger_,
                                                 std::make_shared<pipeline::TrivialRtpTimestampConversionStrategy>());
    }

    std::shared_ptr<Payload> Aac(const Bytes& bytes, uint64_t sequenceNumber, int64_t timeStamp = 0, uint64_t rtp = 0,
                                 MediaProtocol protocol = MediaProtocol::kMp4aLatm) const {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kAudio)
            .WithMediaProtocol(protocol)
            .WithMediaData(test::Bytes(*bufferFactory_, bytes.data(), bytes.size()))
            .WithSequenceNumber(sequenceNumber)
            .WithTimeStamp(Payload::TimeStamp(timeStamp))
            .WithLocalTimeStamp(Payload::TimeStamp(timeStamp + 7))
            .WithRtpTimeStamp(rtp)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(42))
            .BuildPayload();
    }

    static Bytes Joined(const std::vector<Bytes>& parts) {
        Bytes joined;
        for (const auto& part : parts) {
            joined.insert(joined.end(), part.begin(), part.end());
        }
        return joined;
    }

    // The same samples but for the last bits of rounding.
    static bool Near(const std::vector<int16_t>& left, const std::vector<int16_t>& right, int tolerance) {
        if (left.size() != right.size()) {
            return false;
        }
        for (size_t i = 0; i < left.size(); ++i) {
            if (std::abs(left[i] - right[i]) > tolerance) {
                return false;
            }
        }
        return true;
    }

    static test::Payloads Apply(AacAudioDecoder& decoder, const std::shared_ptr<Payload>& payload) {
        test::Payloads out;
        decoder.ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& emitted) { out.push_back(emitted); });
        return out;
    }

    static ScratchDirectory* directory_;
    static std::vector<Bytes>* frames_;
    static std::vector<int16_t>* ffmpegSamples_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Aac", boost::none, false);
};

ScratchDirectory* AacAudioDecoderTest::directory_ = nullptr;
std::vector<Bytes>* AacAudioDecoderTest::frames_ = nullptr;
std::vector<int16_t>* AacAudioDecoderTest::ffmpegSamples_ = nullptr;

TEST_F(AacAudioDecoderTest, DecodesFfmpegsStreamToItsOwnSamplesWithTheToneInThem) {
    ASSERT_GT(frames_->size(), 40u);
    const auto decoder = Decoder();
    std::vector<int16_t> ours;
    for (size_t i = 0; i < frames_->size(); ++i) {
        const auto out = Apply(*decoder, Aac((*frames_)[i], 100 + i));
        ASSERT_EQ(out.size(), 1u) << "frame " << i;
        const auto& info = out[0]->GetPayloadInfo().GetAudioInfo();
        EXPECT_EQ(out[0]->GetMediaProtocol(), MediaProtocol::kPcm);
        EXPECT_EQ(info.channels, AudioChannels::kStereo);
        EXPECT_EQ(info.sampleRate, 48000u);
        EXPECT_EQ(info.samples, 1024u);
        EXPECT_EQ(out[0]->GetMediaData()->GetSize(), 4096u);
        const auto samples = test::Samples(*out[0]);
        ours.insert(ours.end(), samples.begin(), samples.end());
    }
    // ffmpeg drops the encoder's priming samples from the front; line both up at their ends.
    ASSERT_GE(ours.size(), ffmpegSamples_->size());
    const size_t skip = ours.size() - ffmpegSamples_->size();
    size_t differing = 0;
    for (size_t i = 0; i < ffmpegSamples_->size(); ++i) {
        differing += std::abs(ours[skip + i] - (*ffmpegSamples_)[i]) > 1 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "of " << ffmpegSamples_->size() << " samples, skipping " << skip;
    const auto left = test::FirstChannel(ours, 2);
    EXPECT_GT(test::ToneDominance(left, 4800, left.size() - 4800, 48000), 100.0);
}

TEST_F(AacAudioDecoderTest, SeveralFramesInOnePayloadGiveOnePayloadEachOnTheirOwnTimeLine) {
    const auto decoder = Decoder();
    const auto out = Apply(*decoder, Aac(Joined({(*frames_)[3], (*frames_)[4]}), 5, 1000000, 90000));
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i]->GetMediaData()->GetSize(), 4096u);
        EXPECT_EQ(out[i]->GetTimeStamp().count(), 1000000 + 21333 * static_cast<int64_t>(i));
        EXPECT_EQ(out[i]->GetDuration().count(), 21333);
        EXPECT_EQ(out[i]->GetRtpTimeStamp(), 90000u + 1024 * i);
        EXPECT_EQ(out[i]->GetSequenceNumber(), 1 + i);
        EXPECT_EQ(out[i]->GetLocalTimeStamp().count(), 1000007) << "kept from the input";
        EXPECT_EQ(out[i]->GetPayloadIdentifier().GetValue(), 42u);
        EXPECT_EQ(out[i]->GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
    }
}

TEST_F(AacAudioDecoderTest, AFrameSplitOverTwoPayloadsComesOutWithTheSecond) {
    tavrin::test::CapturingLogSink log;
    const auto decoder = Decoder();
    const Bytes& frame = (*frames_)[5];
    const size_t half = frame.size() / 2;
    EXPECT_TRUE(Apply(*decoder, Aac(Bytes(frame.begin(), frame.begin() + half), 1, 1000, 10)).empty());
    const auto out = Apply(*decoder, Aac(Bytes(frame.begin() + half, frame.end()), 2, 2000, 20));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetTimeStamp().count(), 2000);
    EXPECT_EQ(out[0]->GetRtpTimeStamp(), 20u);
    EXPECT_FALSE(log.Contains("AAC decode failed")) << "lacking bits is not a failure";
}

TEST_F(AacAudioDecoderTest, NumberingSkipsAtInputGapsAndTimeStampSequenceStarts) {
    struct Case {
        const char* name;
        std::vector<uint64_t> input;
        bool sequenceStartBeforeLast;
        std::vector<uint64_t> output;
    };
    const std::vector<Case> cases = {
        {"a gap in the input", {10, 11, 13}, false, {1, 2, 4}},
        {"a sequence start", {10, 11, 12}, true, {1, 2, 4}},
        {"steady", {10, 11, 12}, false, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoder = Decoder();
        std::vector<uint64_t> numbers;
        for (size_t i = 0; i < c.input.size(); ++i) {
            if (c.sequenceStartBeforeLast && i + 1 == c.input.size()) {
                pipeline::PayloadBuilder control;
                const auto start = control.WithMediaType(MediaType::kControl)
                                       .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                                           pipeline::control::ControlPayloadType::kTimeStampSequenceStart)))
                                       .BuildPayload();
                const auto passed = Apply(*decoder, start);
                ASSERT_EQ(passed.size(), 1u);
                EXPECT_EQ(passed[0], start);
            }
            for (const auto& out : Apply(*decoder, Aac((*frames_)[10 + i], c.input[i]))) {
                numbers.push_back(out->GetSequenceNumber());
            }
        }
        EXPECT_EQ(numbers, c.output);
    }
}

TEST_F(AacAudioDecoderTest, EmptyPayloadsGiveNothingAndOtherProtocolsAreDropped) {
    tavrin::test::CapturingLogSink log;
    const auto decoder = Decoder();
    EXPECT_TRUE(Apply(*decoder, Aac(Bytes(), 1)).empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(Apply(*decoder, Aac((*frames_)[2], 2, 0, 0, MediaProtocol::kOpus)).empty());
    EXPECT_TRUE(log.Contains("Only media protocol supported for AAC decoder is AAC. Input protocol received: [opus]"));
    const auto video = pipeline::PayloadBuilder(Aac((*frames_)[2], 3)).WithMediaType(MediaType::kVideo).BuildPayload();
    const auto passed = Apply(*decoder, video);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0], video);
    std::ostringstream printed;
    decoder->Print(&printed);
    EXPECT_EQ(printed.str(), "AacAudioDecoder[sequenceNumber=1]")
        << "the first payload starts a sequence, the second follows it, video does not count";
}

// ffmpeg's stream cut so that every payload but the last ends a given number of bytes into the next
// frame's header, the way RFC 3016 lets a payload end anywhere in the byte stream, with one payload
// lost or none. Every frame comes out once with the samples of the whole stream's decoding (ffmpeg's
// own, as the first test shows), except those the loss took: the frame whose header began before
// the gap, the one whose header the lost payload began, and the first after them, which overlaps a
// missing frame. The bytes held before the gap are dropped under their own reason, not joined to
// what follows.
TEST_F(AacAudioDecoderTest, HeadersCutBetweenPayloadsDecodeAndALossCostsOnlyItsFrames) {
    std::vector<std::vector<int16_t>> whole;
    {
        const auto decoder = Decoder();
        for (size_t i = 0; i < frames_->size(); ++i) {
            const auto out = Apply(*decoder, Aac((*frames_)[i], i));
            ASSERT_EQ(out.size(), 1u);
            whole.push_back(test::Samples(*out[0]));
        }
    }
    const Bytes stream = Joined(*frames_);
    constexpr size_t kLost = 20;
    // After a loss the decoder's floating-point history differs: a few steps of 32768 at most, where a
    // frame out of place differs by a good part of the tone's amplitude.
    constexpr int kLossyHistoryTolerance = 8;
    const struct Case {
        size_t bytesIntoHeader;
        bool loss;
    } cases[] = {{1, false}, {2, false}, {5, false}, {7, false}, {9, false},
                 {1, true},  {2, true},  {3, true},  {6, true},  {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytesIntoHeader) + " bytes into each header" + (c.loss ? ", a loss" : ""));
        // Payload i ends c.bytesIntoHeader bytes into frame i + 1.
        std::vector<Bytes> payloads;
        size_t start = 0;
        size_t frameEnd = 0;
        for (size_t i = 0; i < frames_->size(); ++i) {
            frameEnd += (*frames_)[i].size();
            const size_t end = i + 1 < frames_->size() ? frameEnd + c.bytesIntoHeader : stream.size();
            payloads.emplace_back(stream.begin() + start, stream.begin() + end);
            start = end;
        }
        const tavrin::test::CountedDrops drops;
        const auto decoder = Decoder();
        std::vector<std::vector<int16_t>> ours;
        for (size_t i = 0; i < payloads.size(); ++i) {
            if (c.loss && i == kLost) {
                continue;
            }
            for (const auto& out : Apply(*decoder, Aac(payloads[i], 1000 + i))) {
                ours.push_back(test::Samples(*out));
            }
        }
        if (!c.loss) {
            EXPECT_EQ(drops.Count(), 0u);
            EXPECT_TRUE(ours == whole);
            continue;
        }
        // Frames kLost (its header began before the gap) and kLost + 1 (in the lost payload) are gone.
        EXPECT_EQ(ours.size(), whole.size() - 2);
        if (ours.size() != whole.size() - 2) {
            continue;
        }
        EXPECT_EQ(drops.Count(), drops.Of("aac-incomplete-frame"));
        EXPECT_EQ(drops.Of("aac-incomplete-frame"), 1u);
        EXPECT_EQ(drops.CountContaining("bytes of an incomplete frame at a break in the input"), 1u);
        for (size_t i = 0; i < ours.size(); ++i) {
            const size_t frame = i < kLost ? i : i + 2;
            if (frame != kLost + 2) {
                EXPECT_TRUE(Near(ours[i], whole[frame], kLossyHistoryTolerance)) << "frame " << frame;
            }
        }
    }
}

// LATM that holds no frame, or a frame with bytes of none after it: the decoder searches for the next
// synchronisation word (lacking bits is no failure), counts only under its own reasons, asserts
// nothing, and a sound frame after it decodes.
TEST_F(AacAudioDecoderTest, FaultyLatmIsCountedAndTheNextFrameDecodes) {
    const Bytes& good = (*frames_)[4];
    Bytes garbage(300);
    for (size_t index = 0; index < garbage.size(); ++index) {
        garbage[index] = static_cast<uint8_t>(index * 37 + 11);
    }
    Bytes oversized = good;
    oversized.insert(oversized.end(), 9000, 0xff);
    const struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"garbage", garbage},
        {"oversized: a frame followed by bytes of no frame", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoder = Decoder();
        const tavrin::test::CountedDrops drops;
        Apply(*decoder, Aac(c.bytes, 1));
        // A frame that the decoder holds on to may come out with the next payload; a good frame after
        // two of them always does.
        Apply(*decoder, Aac(good, 2));
        const auto out = Apply(*decoder, Aac(good, 3));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back()->GetMediaData()->GetSize(), 4096u);
        uint64_t counted = 0;
        for (const char* reason : {"aac-fill-failed", "aac-undecodable-frame", "aac-unexpected-frame-size"}) {
            counted += drops.Of(reason);
        }
        EXPECT_EQ(counted, drops.Count()) << "under the decoder's reasons only";
    }
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
