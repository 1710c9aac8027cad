// The libvpx encoder filter: raw I420 and NV12 frames made by ffmpeg are encoded by us, written as
// IVF, checked by ffprobe and decoded by ffmpeg against the source (PSNR); key-frame, bit-rate and
// frame-rate requests, and cropping to an aspect ratio.
#include "Video/VideoEncodingUtilities.h"
#include "Video/Vp8VideoCodecStrategy.h"
#include "Video/Vp9VideoCodecStrategy.h"
#include "Video/VpxVideoEncoder.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "PipelineTest/TestPayloads.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::video::Dimensions;
using tavrin::test::ExternalProcess;
using test::BufferOf;
using test::BytesOf;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::shared_ptr<pipeline::Payload>>;

// Microseconds in one frame at 30 frames per second, with the fraction cut off: 1000000 / 30 =
// 33333.3.
constexpr int64_t kVpxVideoEncoderFrameDuration = 33333;

// Appends the lowest `bytes` bytes of the value, lowest first: 320 is 0x0140, so two bytes give
// 0x40 0x01. Higher bytes are dropped silently, so the value must fit, and `bytes` may be 8 at
// most to keep the shift below 64.
void PutLittleEndian(std::string* out, uint64_t value, size_t bytes) {
    for (size_t index = 0; index < bytes; ++index) {
        out->push_back(static_cast<char>(value >> (8 * index)));
    }
}

// Builds an IVF file in memory so that ffprobe and ffmpeg can read our frames. The fields before
// the first frame must add up to the 32 bytes that the header states as its own length, which
// holds if `fourcc` has exactly four characters. `size` is what the header claims and must be the
// encoded size, after any cropping.
std::string Ivf(const std::string& fourcc, const Dimensions& size, const Payloads& frames) {
    std::string file = "DKIF";
    PutLittleEndian(&file, 0, 2);
    PutLittleEndian(&file, 32, 2);
    file += fourcc;
    PutLittleEndian(&file, size.width, 2);
    PutLittleEndian(&file, size.height, 2);
    // Rate 30 over scale 1 makes one time unit last 1/30 second, so the frame's index can serve as
    // its time stamp below.
    PutLittleEndian(&file, 30, 4);
    PutLittleEndian(&file, 1, 4);
    PutLittleEndian(&file, frames.size(), 4);
    PutLittleEndian(&file, 0, 4);
    for (size_t index = 0; index < frames.size(); ++index) {
        const Bytes bytes = BytesOf(frames[index]->GetMediaData());
        // The frame header takes 12 bytes, a 4-byte size and an 8-byte time stamp; the size counts
        // the frame's bytes without this header.
        PutLittleEndian(&file, bytes.size(), 4);
        PutLittleEndian(&file, index, 8);
        file.append(bytes.begin(), bytes.end());
    }
    return file;
}

// PSNR in dB over whole files of raw frames, luma and chroma together, infinite for equal input.
// `b` must not be shorter than `a`.
double VpxVideoEncoderPsnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // Plain char may be signed: byte 200 would read as -56, and its distance to 100 would be
        // 156 instead of 100. Hence the casts to uint8_t before the subtraction.
        const double difference = static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<uint8_t>(b[index]);
        squares += difference * difference;
    }
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// What the tests need to know of a codec: `fourcc` goes into the IVF header, `ffprobeName` is what
// ffprobe must answer, and `strategy` sets up the encoder.
struct VpxVideoEncoderCodec {
    std::string name;
    std::string fourcc;
    std::string ffprobeName;
    std::shared_ptr<const IVpxVideoCodecStrategy> strategy;
};

// The request test takes entry 0, so VP8 stays first.
std::vector<VpxVideoEncoderCodec> VpxVideoEncoderCodecs() {
    return {{"VP8", "VP80", "vp8", std::make_shared<Vp8VideoCodecStrategy>()},
            {"VP9", "VP90", "vp9", std::make_shared<Vp9VideoCodecStrategy>()}};
}

class VpxVideoEncoderTest : public ::testing::Test {
protected:
    // Raw frames of ffmpeg's test picture in the given pixel format, back to back.
    std::string RawFrames(const Dimensions& size, const std::string& pixelFormat, size_t count) {
        // The pixel format is part of the name, but the size is not: a later call with another
        // size overwrites the file. The caller already holds the bytes by then.
        const std::string file = scratch_.File("source-" + pixelFormat + ".yuv");
        const auto result = ExternalProcess::Run(
            {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
             "testsrc=size=" + std::to_string(size.width) + "x" + std::to_string(size.height) + ":rate=30", "-frames:v",
             std::to_string(count), "-f", "rawvideo", "-pix_fmt", pixelFormat, "-y", file});
        // EXPECT rather than ASSERT, since ASSERT needs a function that returns void.
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        return scratch_.ReadFile("source-" + pixelFormat + ".yuv");
    }

    static std::shared_ptr<pipeline::Payload> RawFrame(const std::string& bytes, MediaProtocol protocol,
                                                       const Dimensions& size, uint64_t index) {
        // Storage and display size are equal, so `bytes` must be one frame without row padding.
        // Time starts at 5 seconds instead of zero, and the RTP time stamp is 7 on each frame, so
        // an encoder that passed it on would fail the time stamp check.
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = size;
        info.storageDimensions = size;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(index)
            .WithTimeStamp(
                std::chrono::microseconds(5000000 + kVpxVideoEncoderFrameDuration * static_cast<int64_t>(index)))
            .WithDuration(std::chrono::microseconds(kVpxVideoEncoderFrameDuration))
            .WithRtpTimeStamp(7)
            .WithMediaData(BufferOf(Bytes(bytes.begin(), bytes.end())))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // Returns an encoder that is already initialized; each test calls Deinitialize when it is done
    // with it. Without an aspect ratio the frames keep their size. The identifier 1234 shows up
    // again in the encoder's printed name.
    std::shared_ptr<VpxVideoEncoder> MakeEncoder(const VpxVideoEncoderCodec& codec,
                                                 const boost::optional<Dimensions>& aspectRatio = boost::none) {
        auto encoder = std::make_shared<VpxVideoEncoder>(bufferFactory_, payloadFactory_,
                                                         pipeline::PayloadIdentifier(1234), codec.strategy, aspectRatio,
                                                         true, true, system::BitsPerSecond(800000), true);
        encoder->Initialize();
        return encoder;
    }

    // Probes the IVF with ffprobe ("codec,width,height") and decodes it with ffmpeg to I420.
    std::string ProbeAndDecode(const std::string& ivf, std::string* decoded) {
        const std::string file = scratch_.WriteFile("ours.ivf", ivf);
        // The option p=0 leaves out the section name, so the answer is a bare line such as
        // "vp8,320,240".
        const auto probe = ExternalProcess::Run(
            {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", file});
        EXPECT_EQ(probe.exitCode, 0) << probe.errors;
        const auto decode = ExternalProcess::Run({"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt",
                                                  "yuv420p", "-y", scratch_.File("ours.yuv")});
        EXPECT_EQ(decode.exitCode, 0) << decode.errors;
        *decoded = scratch_.ReadFile("ours.yuv");
        return probe.output;
    }

    tavrin::test::ScratchDirectory scratch_{"vpx-encoder"};
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
};

TEST(VpxVideoEncoderCropTest, EncodedSizeIsCutToTheAspectRatioAndMadeEven) {
    struct Row {
        Dimensions input;
        boost::optional<Dimensions> ratio;
        Dimensions encoded;
    };
    // Only one side is cut. 640x480 at 16:9 keeps its width and gets 640 * 9 / 16 = 360 rows;
    // 1280x720 at 4:3 keeps its height and gets 960 columns. Results are even but not simply
    // rounded down: 100x100 at 3:1 would need 33.3 rows and gets 34, while at 3:4 it would need 75
    // columns and gets 74. Without a ratio the size stays.
    const std::vector<Row> rows = {
        {{640, 480}, Dimensions{16, 9}, {640, 360}},   {{1280, 720}, Dimensions{4, 3}, {960, 720}},
        {{1280, 720}, Dimensions{16, 9}, {1280, 720}}, {{480, 360}, Dimensions{16, 9}, {480, 270}},
        {{100, 100}, Dimensions{3, 4}, {74, 100}},     {{100, 100}, Dimensions{3, 1}, {100, 34}},
        {{640, 480}, boost::none, {640, 480}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VpxVideoEncoder::CropToAspectRatio(row.input, row.ratio), row.encoded) << row.input;
    }
}

TEST(VideoEncodingUtilitiesTest, WorkerThreadsGrowWithFrameSizeAndCores) {
    struct Row {
        uint16_t width;
        uint16_t height;
        unsigned cores;
        uint16_t threads;
    };
    // Both size and cores limit the result: 3840x2160 gets 2, 3 and 8 threads on 4, 6 and 8 cores,
    // while 1280x720 stays at 2 even on 16. With 6 cores 1280x960 gets 2 threads, not 3. An empty
    // picture or an unknown core count still gives one thread.
    const std::vector<Row> rows = {
        {1920, 1080, 8, 8}, {1280, 960, 6, 2},  {320, 240, 4, 1}, {3840, 2160, 4, 2}, {3840, 2160, 6, 3},
        {3840, 2160, 8, 8}, {1280, 720, 16, 2}, {0, 1080, 8, 1},  {1920, 1080, 2, 1}, {1920, 1080, 0, 1},
    };
    for (const auto& row : rows) {
        // Created anew for each row, so that the count covers this row's call alone. Zero cores
        // raises one debug assertion and still returns a value; zero width raises none.
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(VideoEncodingUtilities::GetNumberOfWorkerThreads(row.width, row.height, row.cores), row.threads)
            << row.width << "x" << row.height << " on " << row.cores;
        EXPECT_EQ(expected.Count(), row.cores == 0 ? 1u : 0u);
    }
}

TEST_F(VpxVideoEncoderTest, FfmpegDecodesOurStreamsCloseToTheSource) {
    struct Input {
        std::string pixelFormat;
        MediaProtocol protocol;
        Dimensions size;
    };
    // NV12 has interleaved chroma, and 317x237 has odd sides whose chroma planes round up to
    // 159x119.
    const std::vector<Input> inputs = {{"yuv420p", MediaProtocol::kI420, {320, 240}},
                                       {"nv12", MediaProtocol::kNv12, {320, 240}},
                                       {"yuv420p", MediaProtocol::kI420, {317, 237}}};
    constexpr size_t kFrames = 20;
    for (const auto& codec : VpxVideoEncoderCodecs()) {
        for (const auto& input : inputs) {
            SCOPED_TRACE(codec.name + " " + input.pixelFormat + " " + std::to_string(input.size.width));
            const std::string raw = RawFrames(input.size, input.pixelFormat, kFrames);
            // ffmpeg decodes to I420 whatever we encoded from, so NV12 input needs the same test
            // pictures once more as I420 to compare with.
            const std::string reference =
                input.protocol == MediaProtocol::kI420 ? raw : RawFrames(input.size, "yuv420p", kFrames);
            // One frame is 115200 bytes at 320x240 in both formats, and 75129 + 2 * 18921 = 112971
            // bytes at 317x237.
            const size_t frameSize = raw.size() / kFrames;
            auto encoder = MakeEncoder(codec);
            pipeline::test::Collector collector;
            for (size_t index = 0; index < kFrames; ++index) {
                encoder->ApplyFilter(
                    RawFrame(raw.substr(index * frameSize, frameSize), input.protocol, input.size, index),
                    collector.Sink());
            }
            const auto& encoded = collector.Received();
            // One output for each input, with no frame dropped or still held back; the checks by
            // index below depend on it.
            ASSERT_EQ(encoded.size(), kFrames);
            for (size_t index = 0; index < kFrames; ++index) {
                EXPECT_EQ(encoded[index]->GetMediaProtocol(), codec.strategy->GetMediaProtocol());
                EXPECT_EQ(encoded[index]->GetSequenceNumber(), index);
                EXPECT_EQ(encoded[index]->GetRtpTimeStamp(), 3000 * index);
                // Compares two booleans: frame 0 must be a key frame, and none of the later ones
                // may be, as nothing asks for one.
                EXPECT_EQ(encoded[index]->GetPayloadInfo().GetVideoInfo().marker ==
                              pipeline::video::VideoMediaMarker::kKeyFrame,
                          index == 0);
            }
            std::string decoded;
            const std::string probe = ProbeAndDecode(Ivf(codec.fourcc, input.size, encoded), &decoded);
            EXPECT_EQ(probe, codec.ffprobeName + "," + std::to_string(input.size.width) + "," +
                                 std::to_string(input.size.height) + "\n");
            // Equal sizes mean that all 20 frames were decoded, and they keep the PSNR loop inside
            // both strings.
            ASSERT_EQ(decoded.size(), reference.size());
            const double psnr = VpxVideoEncoderPsnr(decoded, reference);
            RecordProperty(codec.name + "-" + input.pixelFormat + "-" + std::to_string(input.size.width) + "-psnr",
                           std::to_string(psnr));
            // 40 dB allows a mean squared error of 65025 / 10000, about 6.5, or roughly 2.5 levels
            // out of 255.
            EXPECT_GE(psnr, 40.0);
            encoder->Deinitialize();
        }
    }
}

TEST_F(VpxVideoEncoderTest, RequestsSteerKeyFramesBitRateAndFrameRate) {
    const VpxVideoEncoderCodec codec = VpxVideoEncoderCodecs()[0];
    const Dimensions size{320, 240};
    // A single picture, encoded 140 times below, so that no change of scene can call for a key
    // frame.
    const std::string raw = RawFrames(size, "yuv420p", 1);
    auto encoder = MakeEncoder(codec);
    pipeline::test::Collector collector;
    const auto control = [](pipeline::control::ControlPayloadType type, uint64_t value) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kControl)
            .WithMediaProtocol(MediaProtocol::kTavrin)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type, value)))
            .BuildPayload();
    };
    const auto fps = control(pipeline::control::ControlPayloadType::kSetFramesPerSecond, 200);
    encoder->ApplyFilter(fps, collector.Sink());
    encoder->ApplyFilter(control(pipeline::control::ControlPayloadType::kLimitBitRate, 300000), collector.Sink());
    // The frame-rate request must be passed on as the same object, while the bit-rate limit ends
    // in the encoder.
    ASSERT_EQ(collector.Received().size(), 1u);
    EXPECT_EQ(collector.Received()[0], fps);
    // At 180 fps forced key frames lie more than 60 input frames apart.
    std::vector<uint64_t> keyFrames;
    for (uint64_t index = 0; index < 140; ++index) {
        if (index == 10 || index == 20 || index == 70) {
            // Three requests in a row must lead to one key frame, not three.
            for (int request = 0; request < 3; ++request) {
                encoder->ApplyFilter(control(pipeline::control::ControlPayloadType::kRequestKeyFrame, 0),
                                     collector.Sink());
            }
        }
        encoder->ApplyFilter(RawFrame(raw, MediaProtocol::kI420, size, index), collector.Sink());
        // The last payload received is this frame's output, since the encoder delivers it before
        // ApplyFilter returns.
        if (collector.Received().back()->GetPayloadInfo().GetVideoInfo().marker ==
            pipeline::video::VideoMediaMarker::kKeyFrame) {
            keyFrames.push_back(index);
        }
    }
    // The requests at 10 and 20 come too soon after key frame 0 and are answered together at 61.
    // The one at 70 waits from there until 61 + 61 = 122. No request is left after that, so the
    // remaining frames bring no key frame.
    EXPECT_EQ(keyFrames, (std::vector<uint64_t>{0, 61, 122}));
    EXPECT_EQ(pipeline::test::Printed(*encoder), "VpxVideoEncoder[Ssrc=1234]");
    encoder->Deinitialize();
}

TEST_F(VpxVideoEncoderTest, FramesAreCroppedToTheAspectRatio) {
    const Dimensions size{320, 240};
    const std::string raw = RawFrames(size, "yuv420p", 3);
    for (const auto& codec : VpxVideoEncoderCodecs()) {
        auto encoder = MakeEncoder(codec, Dimensions{16, 9});
        pipeline::test::Collector collector;
        for (uint64_t index = 0; index < 3; ++index) {
            // `raw` holds exactly three frames, so the division leaves no remainder: 345600 / 3 =
            // 115200 bytes for each.
            encoder->ApplyFilter(
                RawFrame(raw.substr(index * raw.size() / 3, raw.size() / 3), MediaProtocol::kI420, size, index),
                collector.Sink());
        }
        ASSERT_EQ(collector.Received().size(), 3u);
        // 320 * 9 / 16 = 180: the width stays and 60 rows are cut.
        EXPECT_EQ(collector.Received()[0]->GetPayloadInfo().GetVideoInfo().displayDimensions, (Dimensions{320, 180}));
        std::string decoded;
        EXPECT_EQ(ProbeAndDecode(Ivf(codec.fourcc, {320, 180}, collector.Received()), &decoded),
                  codec.ffprobeName + ",320,180\n");
        encoder->Deinitialize();
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
