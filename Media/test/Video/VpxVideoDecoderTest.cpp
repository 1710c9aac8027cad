// The libvpx decoder filter on VP8 and VP9 streams that ffmpeg encoded: every picture must equal
// ffmpeg's own decoding of the file, and the key-frame states must keep libvpx from streams that
// start inside a group of pictures.
#include "Video/Vp8VideoCodecStrategy.h"
#include "Video/Vp9VideoCodecStrategy.h"
#include "Video/VpxVideoDecoder.h"
#include "Video/VpxVideoInfoReader.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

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
using tavrin::test::ExternalProcess;
using test::BufferOf;
using test::BytesOf;
using Bytes = std::vector<uint8_t>;

// One row of the test table. `encoder` goes to ffmpeg's -c:v while `strategy` sets the codec of
// our decoder and info reader, so both must mean the same codec. Width and height are the size
// ffmpeg draws and the display size that the decoded pictures must report.
struct Stream {
    std::string name;
    std::string encoder;
    std::shared_ptr<const IVpxVideoCodecStrategy> strategy;
    size_t width;
    size_t height;
};

// Splits an IVF file into its compressed frames: after a 32-byte file header, frames follow one
// another as a 12-byte header and the frame's bytes. The first four header bytes hold the size,
// the other eight a time stamp, which is skipped. A file that ends after its header gives an empty
// list.
std::vector<Bytes> VpxVideoDecoderIvfFrames(const std::string& file) {
    std::vector<Bytes> frames;
    size_t offset = 32;
    while (offset + 12 <= file.size()) {
        size_t size = 0;
        for (size_t index = 0; index < 4; ++index) {
            // The size is little-endian: bytes 0x10 0x27 0x00 0x00 give 0x10 + 0x27 * 256 = 10000.
            // The inner cast to uint8_t comes first because a signed char above 0x7F would be
            // sign-extended and spoil the higher bits.
            size |= static_cast<size_t>(static_cast<uint8_t>(file[offset + index])) << (8 * index);
        }
        frames.emplace_back(file.begin() + static_cast<long>(offset + 12),
                            file.begin() + static_cast<long>(offset + 12 + size));
        offset += 12 + size;
    }
    return frames;
}

// The picture's visible part, rows of the display width, from a packed I420 frame of the storage width.
Bytes Visible(const Bytes& frame, size_t storageWidth, size_t width, size_t height) {
    Bytes visible;
    // Chroma sizes are rounded up, so an odd width or height keeps its last column or row. A
    // 318x238 picture stored in rows of 320 has chroma rows of 160 bytes, 159 of them visible, and
    // 119 such rows in a plane.
    const size_t chromaStorage = (storageWidth + 1) / 2;
    const size_t chromaWidth = (width + 1) / 2;
    const size_t chromaHeight = (height + 1) / 2;
    for (size_t row = 0; row < height; ++row) {
        visible.insert(visible.end(), frame.begin() + static_cast<long>(row * storageWidth),
                       frame.begin() + static_cast<long>(row * storageWidth + width));
    }
    // The luma plane is skipped by the display height, so the frame must have exactly `height`
    // luma rows and may be padded at the row ends alone. With rows of 320 and a height of 238, U
    // starts at 76160 and V at 76160 + 160 * 119 = 95200.
    size_t offset = storageWidth * height;
    for (int plane = 0; plane < 2; ++plane) {
        for (size_t row = 0; row < chromaHeight; ++row) {
            visible.insert(visible.end(), frame.begin() + static_cast<long>(offset + row * chromaStorage),
                           frame.begin() + static_cast<long>(offset + row * chromaStorage + chromaWidth));
        }
        offset += chromaStorage * chromaHeight;
    }
    return visible;
}

// Peak signal-to-noise ratio in dB over all bytes, luma and chroma together. `b` must be at least
// as long as `a`, whose size alone bounds the loop. If the bytes all differ by 1, the result is 10
// * log10(65025), about 48.1 dB.
double Psnr(const Bytes& a, const Bytes& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        const double difference = static_cast<double>(a[index]) - b[index];
        squares += difference * difference;
    }
    // Equal pictures have no error to divide by, so they count as infinitely close.
    if (squares == 0) {
        return INFINITY;
    }
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

class VpxVideoDecoderTest : public ::testing::Test {
protected:
    // Wraps one compressed frame as a video payload, with the info that the codec's own reader
    // finds in the frame's bytes. The sequence number is the caller's choice, which is how a test
    // makes a lost frame visible to the decoder. Time stamps advance by 3000, one frame of 30 per
    // second on the 90 kHz RTP video clock.
    std::shared_ptr<pipeline::Payload> CompressedFrame(const Stream& stream, const Bytes& frame,
                                                       uint64_t sequenceNumber) const {
        pipeline::video::VideoPayloadInfo info;
        const auto data = BufferOf(frame);
        EXPECT_TRUE(VpxVideoInfoReader(stream.strategy)
                        .TryGetVideoInfo(memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, frame.size()),
                                         &info));
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(stream.strategy->GetMediaProtocol())
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(3000 * sequenceNumber)
            .WithMediaData(data)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // A new decoder for each call, so that no key-frame or numbering state passes from one stream
    // to the next.
    std::unique_ptr<VpxVideoDecoder> MakeDecoder(const Stream& stream) const {
        return std::make_unique<VpxVideoDecoder>(bufferFactory_, payloadFactory_, timeProvider_, stream.strategy);
    }

    // The gap test takes entry 0 and expects VP8 in the printed name, so the order matters. 318
    // and 238 are no multiples of 8, so coded blocks reach past the picture's edge, and the chroma
    // planes are 159x119.
    static std::vector<Stream> Streams() {
        return {{"VP8", "libvpx", std::make_shared<Vp8VideoCodecStrategy>(), 320, 240},
                {"VP9", "libvpx-vp9", std::make_shared<Vp9VideoCodecStrategy>(), 320, 240},
                {"VP8 odd size", "libvpx", std::make_shared<Vp8VideoCodecStrategy>(), 318, 238},
                {"VP9 odd size", "libvpx-vp9", std::make_shared<Vp9VideoCodecStrategy>(), 318, 238}};
    }

    // 30 frames with a key frame every 10, and ffmpeg's own decoding of them as I420.
    void Encode(const Stream& stream, std::vector<Bytes>* frames, std::vector<Bytes>* pictures) {
        const std::string size = std::to_string(stream.width) + "x" + std::to_string(stream.height);
        // The file names are the same for each stream and -y overwrites them, so the contents are
        // copied into the vectors before the next call.
        const std::string ivf = scratch_.File("stream.ivf");
        // Without lag the encoder holds no frames back for look-ahead. The -g value places key
        // frames at 0, 10 and 20, indices that the gap test relies on.
        auto result = ExternalProcess::Run({"ffmpeg",
                                            "-v",
                                            "error",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc=size=" + size + ":rate=30",
                                            "-frames:v",
                                            "30",
                                            "-c:v",
                                            stream.encoder,
                                            "-deadline",
                                            "realtime",
                                            "-cpu-used",
                                            "8",
                                            "-lag-in-frames",
                                            "0",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-g",
                                            "10",
                                            "-b:v",
                                            "500k",
                                            "-y",
                                            ivf});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        result = ExternalProcess::Run({"ffmpeg", "-v", "error", "-i", ivf, "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                       "-y", scratch_.File("stream.yuv")});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        *frames = VpxVideoDecoderIvfFrames(scratch_.ReadFile("stream.ivf"));
        const std::string yuv = scratch_.ReadFile("stream.yuv");
        // Raw I420 from ffmpeg has no padding: 318x238 takes 75684 luma bytes and 2 * 159 * 119 =
        // 37842 chroma bytes, 113526 in all.
        const size_t pictureSize =
            stream.width * stream.height + 2 * ((stream.width + 1) / 2) * ((stream.height + 1) / 2);
        // One picture for each compressed frame, which allows pairing them by index, and a whole
        // number of pictures for the loop below to cut.
        ASSERT_EQ(yuv.size(), pictureSize * frames->size());
        for (size_t offset = 0; offset < yuv.size(); offset += pictureSize) {
            pictures->emplace_back(yuv.begin() + static_cast<long>(offset),
                                   yuv.begin() + static_cast<long>(offset + pictureSize));
        }
    }

    tavrin::test::ScratchDirectory scratch_{"vpx-decoder"};
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> timeProvider_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
};

TEST_F(VpxVideoDecoderTest, PicturesEqualFfmpegsDecodingOfTheSameStream) {
    for (const auto& stream : Streams()) {
        SCOPED_TRACE(stream.name);
        std::vector<Bytes> frames;
        std::vector<Bytes> pictures;
        Encode(stream, &frames, &pictures);
        // An ASSERT that fails inside Encode leaves just Encode; this count then stops the test.
        ASSERT_EQ(frames.size(), 30u);
        auto decoder = MakeDecoder(stream);
        pipeline::test::Collector collector;
        for (size_t index = 0; index < frames.size(); ++index) {
            decoder->ApplyFilter(CompressedFrame(stream, frames[index], index), collector.Sink());
        }
        // No flush comes before this check: the decoder must have delivered a picture for each
        // frame by the time the last ApplyFilter returns.
        ASSERT_EQ(collector.Received().size(), pictures.size());
        for (size_t index = 0; index < pictures.size(); ++index) {
            const auto& picture = *collector.Received()[index];
            const auto& info = picture.GetPayloadInfo().GetVideoInfo();
            EXPECT_EQ(picture.GetMediaProtocol(), MediaProtocol::kI420);
            EXPECT_EQ(picture.GetSequenceNumber(), index);
            EXPECT_EQ(picture.GetRtpTimeStamp(), 3000 * index);
            EXPECT_EQ(info.displayDimensions, (pipeline::video::Dimensions{stream.width, stream.height}));
            // Rows may be stored wider than they are shown, so the padding is cut off before the
            // comparison with ffmpeg's unpadded picture.
            const Bytes visible =
                Visible(BytesOf(picture.GetMediaData()), info.storageDimensions.width, stream.width, stream.height);
            ASSERT_EQ(visible.size(), pictures[index].size());
            // libavcodec's decoders are bit-exact to libvpx's.
            EXPECT_TRUE(visible == pictures[index])
                << "picture " << index << " differs, PSNR " << Psnr(visible, pictures[index]) << " dB";
        }
    }
}

TEST_F(VpxVideoDecoderTest, WaitsForAKeyFrameAndAsksForOneAfterEveryGap) {
    const Stream stream = Streams()[0];
    std::vector<Bytes> frames;
    std::vector<Bytes> pictures;
    Encode(stream, &frames, &pictures);
    auto decoder = MakeDecoder(stream);
    pipeline::test::Collector collector;
    // The media type is tested first, so that control info is read from control payloads alone.
    const auto isRequest = [](const pipeline::Payload& payload) {
        return payload.GetMediaType() == MediaType::kControl &&
               payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                   pipeline::control::ControlPayloadType::kRequiresKeyFrame;
    };
    // Frames 1 to 3 before any key frame: each dropped with a request.
    for (uint64_t index = 1; index <= 3; ++index) {
        decoder->ApplyFilter(CompressedFrame(stream, frames[index], index), collector.Sink());
    }
    ASSERT_EQ(collector.Received().size(), 3u);
    for (const auto& payload : collector.Received()) {
        EXPECT_TRUE(isRequest(*payload));
        EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kTavrin);
    }
    // The key frame 10, then 11 and 12; 13 is lost: 14 and 15 are decoded, each with a request.
    for (uint64_t index : {10, 11, 12, 14, 15}) {
        // From 3 to 10 is a gap too, but frame 10 is a key frame and needs no request. After 12
        // comes 14, and no key frame follows the gap, so 15 brings a request as well.
        decoder->ApplyFilter(CompressedFrame(stream, frames[index], index), collector.Sink());
    }
    std::vector<std::string> kinds;
    for (size_t index = 3; index < collector.Received().size(); ++index) {
        const auto& payload = *collector.Received()[index];
        kinds.push_back(isRequest(payload) ? "request" : "picture#" + std::to_string(payload.GetSequenceNumber()));
    }
    // A request goes out ahead of its picture. Pictures carry the decoder's own count, not the
    // input's number: input 14 comes out as picture 3.
    EXPECT_EQ(kinds, (std::vector<std::string>{"picture#0", "picture#1", "picture#2", "request", "picture#3", "request",
                                               "picture#4"}));
    // The next key frame ends the requests.
    decoder->ApplyFilter(CompressedFrame(stream, frames[20], 20), collector.Sink());
    decoder->ApplyFilter(CompressedFrame(stream, frames[21], 21), collector.Sink());
    // Frame 21 must give its picture alone; a request ahead of it would take the second place from
    // the end.
    EXPECT_FALSE(isRequest(*collector.Received().back()));
    EXPECT_FALSE(isRequest(*collector.Received()[collector.Received().size() - 2]));
    // Other protocols pass untouched.
    const auto audio = pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kOpus, 99);
    decoder->ApplyFilter(audio, collector.Sink());
    // The very same payload object comes out, not a copy.
    EXPECT_EQ(collector.Received().back(), audio);
    EXPECT_EQ(pipeline::test::Printed(*decoder), "VpxVideoDecoder[VP8]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
