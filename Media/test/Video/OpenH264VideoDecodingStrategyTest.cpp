/*
 * Decodes H.264 streams through the OpenH264 strategy and compares the pictures with those that
 * ffmpeg decodes from the same bytes. Streams are generated by ffmpeg, split into NAL units,
 * wrapped as payloads and passed to the strategy one at a time, and pictures and key-frame
 * requests come back through the callback. A strategy has to be initialized before it decodes, and
 * Flush brings out the pictures it still holds. Errors don't come back through that callback but
 * through a separate one that fills a list in the fixture. The last tests cover calls in the wrong
 * state, undecodable input and a decoder that can't be recreated.
 */
#include "Media/Video/OpenH264DecoderFactory.h"
#include "Media/Video/OpenH264Logger.h"
#include "Media/Video/OpenH264VideoDecodingStrategy.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;
using Bytes = std::vector<uint8_t>;

// Returns the NAL units without their start codes. Bytes before the first start code are dropped,
// and a stream with no start code gives an empty list.
std::vector<Bytes> SplitAnnexB(const std::string& stream) {
    std::vector<size_t> starts;
    // Written as an addition because size() - 3 would wrap around for a stream shorter than three
    // bytes.
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            // Together with the loop's own increment this steps over the whole three-byte start
            // code.
            i += 2;
        }
    }
    std::vector<Bytes> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        // A unit ends where the next start code begins. In 00 00 00 01 67 42 00 00 00 01 68 the
        // starts are 4 and 10, so the first end is 10 - 3 = 7. The loop below moves it to 6, which
        // leaves 67 42.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        // Trimming zeros can't damage a unit, since H.264 doesn't let a NAL unit end in a zero
        // byte. The last unit has no start code after it and is left as it is.
        while (k + 1 < starts.size() && end > starts[k] && stream[end - 1] == 0) {
            --end;  // the leading zero of a four-byte start code
        }
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

// Returns the raw standard output, which may be binary. A failed run is recorded without ending
// the test, as a fatal assertion isn't possible in a function that returns a value; callers check
// the size of the decoded reference.
std::string Ffmpeg(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = tavrin::test::ExternalProcess::Run(all, input);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

class OpenH264VideoDecodingStrategyTest : public testing::Test {
protected:
    // Wraps one NAL unit, without start code, as a video payload. No payload identifier is set.
    std::shared_ptr<Payload> Nal(const Bytes& bytes, uint64_t sequenceNumber) {
        auto buffer = bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
        // An empty vector may have a null data pointer, which must not be passed to memcpy.
        if (!bytes.empty()) {
            std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data(), bytes.size());
        }
        pipeline::video::VideoPayloadInfo info;
        // As the video-info reader marks them: a key frame begins with its sequence parameter set.
        const bool sps = !bytes.empty() && (bytes[0] & 0x1F) == 7;
        info.marker = sps ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(MediaProtocol::kH264)
            .WithSequenceNumber(sequenceNumber)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // The strategy is returned uninitialized, so that tests can also check calls made too early.
    // Its error callback refers to the fixture, and strategies made in the same test add to the
    // same list.
    std::shared_ptr<OpenH264VideoDecodingStrategy> NewStrategy() {
        auto strategy = std::make_shared<OpenH264VideoDecodingStrategy>(
            bufferFactory_, payloadFactory_,
            std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_,
                                                             std::make_shared<tavrin::test::SettableTimeProvider>()),
            std::make_shared<OpenH264DecoderFactory>(), std::make_shared<tavrin::test::SettableTimeProvider>(), logger_,
            std::make_shared<OpenH264Logger>(logger_));
        strategy->SetErrorCallback(
            IH264VideoDecodingStrategy::ErrorCallback([this](const std::string& error) { errors_.push_back(error); }));
        return strategy;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    std::vector<std::string> errors_;
};

// H.264 decoding is exact: every picture must equal what libavcodec decodes from the same stream.
TEST_F(OpenH264VideoDecodingStrategyTest, DecodesLibx264StreamsToLibavcodecsPictures) {
    struct Case {
        int width;
        int height;
        const char* profile;
    };
    // 322 x 242 is not a multiple of the 16-pixel macroblock, so the coded picture is larger than
    // the visible one and has to be cropped. Its chroma planes also have odd sides, 161 x 121.
    for (const auto& c : {Case{320, 240, "baseline"}, Case{322, 242, "baseline"}, Case{176, 144, "main"}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        // Without B-frames the pictures are decoded in display order, so they can be compared by
        // index. A key-frame interval of 4 puts at least two key frames into the eight pictures.
        const std::string stream =
            Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-frames:v", "8", "-c:v", "libx264",
                    "-profile:v", c.profile, "-bf", "0", "-g", "4", "-pix_fmt", "yuv420p", "-f", "h264", "-"});
        const std::string reference =
            Ffmpeg({"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, stream);
        // Chroma sides round up. For 322 x 242 a frame takes 77924 + 2 * 161 * 121 = 116886 bytes.
        const size_t cw = (c.width + 1) / 2;
        const size_t ch = (c.height + 1) / 2;
        const size_t frameSize = size_t(c.width) * c.height + 2 * cw * ch;
        ASSERT_EQ(reference.size(), 8 * frameSize) << size;

        const auto strategy = NewStrategy();
        strategy->Initialize();
        std::vector<std::shared_ptr<Payload>> frames;
        size_t requests = 0;
        uint64_t sequenceNumber = 0;
        for (const auto& nal : SplitAnnexB(stream)) {
            strategy->DecodeFrame(Nal(nal, sequenceNumber++), [&](const std::shared_ptr<Payload>& output) {
                // The callback carries both kinds of output: control payloads are requests to the
                // sender, the rest are pictures.
                if (output->GetMediaType() == pipeline::MediaType::kControl) {
                    ++requests;
                } else {
                    frames.push_back(output);
                }
            });
        }
        // The pictures are read after this call, so their data must not depend on the decoder
        // still being there.
        strategy->Deinitialize();
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(errors_.empty()) << errors_.front();
        EXPECT_EQ(requests, 0u) << size;
        // Main profile allows reordering, so OpenH264 may hold the last picture back for a call that
        // never comes; every picture it gives must still match.
        ASSERT_GE(frames.size(), std::string(c.profile) == "main" ? 7u : 8u) << size;
        for (size_t f = 0; f < frames.size(); ++f) {
            const auto& info = frames[f]->GetPayloadInfo().GetVideoInfo();
            EXPECT_EQ(info.displayDimensions, (pipeline::video::Dimensions{uint64_t(c.width), uint64_t(c.height)}));
            // Decoded rows may be wider than the visible picture. The storage width gives the
            // distance from one row to the next, while the number of rows is that of the visible
            // picture.
            const size_t stride = info.storageDimensions.width;
            const size_t chromaStride = (stride + 1) / 2;
            const auto& data = frames[f]->GetMediaData();
            ASSERT_EQ(data->GetSize(), stride * c.height + 2 * chromaStride * ch);
            const char* expected = reference.data() + f * frameSize;
            size_t mismatches = 0;
            // Steps through decoded rows by their stride and through reference rows by the visible
            // width, as ffmpeg writes them without padding. Padding bytes are therefore not
            // compared. Differences are counted so that a bad picture gives one failure and not
            // one per pixel.
            auto compare = [&](size_t planeOffset, size_t planeStride, size_t referenceOffset, size_t width,
                               size_t rows) {
                for (size_t y = 0; y < rows; ++y) {
                    for (size_t x = 0; x < width; ++x) {
                        mismatches += data->GetUInt8(planeOffset + y * planeStride + x) !=
                                      static_cast<uint8_t>(expected[referenceOffset + y * width + x]);
                    }
                }
            };
            compare(0, stride, 0, c.width, c.height);
            // In the reference for 322 x 242, the first chroma plane begins at 77924 and the
            // second at 77924 + 19481 = 97405.
            compare(stride * c.height, chromaStride, size_t(c.width) * c.height, cw, ch);
            compare(stride * c.height + chromaStride * ch, chromaStride, size_t(c.width) * c.height + cw * ch, cw, ch);
            EXPECT_EQ(mismatches, 0u) << size << " frame " << f;
        }
    }
}

// With the flush at the end of the stream every picture comes out, in display order, with and without
// B-frames; a stream that goes on after a flush decodes on. Without B-frames each picture equals
// libavcodec's; OpenH264 is not bit-exact on x264's B-frames, so there each picture must be close to
// libavcodec's same picture (PSNR over every plane), which a picture out of order is not.
TEST_F(OpenH264VideoDecodingStrategyTest, AFlushAtTheEndGivesEveryPictureWithAndWithoutBFrames) {
    struct Case {
        const char* name;
        const char* profile;
        const char* bFrames;
        double minimumPsnr;  // 0: bit-exact
    };
    constexpr int kWidth = 176;
    constexpr int kHeight = 144;
    constexpr size_t kFrames = 12;
    // 176 * 144 * 3 / 2 = 38016 bytes. The size is written out again in the ffmpeg arguments
    // below, and the two must agree.
    constexpr size_t kFrameSize = kWidth * kHeight * 3 / 2;
    for (const auto& c :
         {Case{"baseline", "baseline", "0", 0}, Case{"main without B-frames", "main", "0", 0},
          Case{"main with three B-frames", "main", "3", 35}, Case{"high with two B-frames", "high", "2", 35}}) {
        SCOPED_TRACE(c.name);
        const std::string stream = Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=25", "-frames:v",
                                           std::to_string(kFrames), "-c:v", "libx264", "-profile:v", c.profile, "-bf",
                                           c.bFrames, "-g", "6", "-pix_fmt", "yuv420p", "-f", "h264", "-"});
        const std::string reference =
            Ffmpeg({"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, stream);
        ASSERT_EQ(reference.size(), kFrames * kFrameSize);

        const auto strategy = NewStrategy();
        strategy->Initialize();
        std::vector<std::shared_ptr<Payload>> frames;
        const auto collect = [&frames](const std::shared_ptr<Payload>& output) {
            // Key-frame requests are ignored here. A picture lost to one would still show up in
            // the count after the flush.
            if (output->GetMediaType() != pipeline::MediaType::kControl) {
                frames.push_back(output);
            }
        };
        // Numbering runs on over both passes, so the second one looks like a continuation of the
        // same stream.
        uint64_t sequenceNumber = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& nal : SplitAnnexB(stream)) {
                strategy->DecodeFrame(Nal(nal, sequenceNumber++), collect);
            }
            // Pictures held back for reordering come out here, which is why the exact count can be
            // checked: 12 after the first pass and 24 after the second.
            strategy->Flush(collect);
            ASSERT_EQ(frames.size(), kFrames * (pass + 1)) << "pass " << pass;
        }
        // Nothing is held any more, so a second flush in a row must not repeat a picture.
        strategy->Flush(collect);
        EXPECT_EQ(frames.size(), 2 * kFrames);
        strategy->Deinitialize();
        EXPECT_TRUE(errors_.empty()) << errors_.front();
        for (size_t f = 0; f < frames.size(); ++f) {
            const auto& data = frames[f]->GetMediaData();
            const size_t stride = frames[f]->GetPayloadInfo().GetVideoInfo().storageDimensions.width;
            ASSERT_EQ(data->GetSize(), stride * kHeight * 3 / 2);
            // Both passes decode the same stream, so picture 13 is compared with reference picture
            // 1.
            const char* expected = reference.data() + (f % kFrames) * kFrameSize;
            size_t mismatches = 0;
            double squaredError = 0;
            const auto compare = [&](size_t offset, size_t planeStride, size_t referenceOffset, size_t width,
                                     size_t rows) {
                for (size_t y = 0; y < rows; ++y) {
                    for (size_t x = 0; x < width; ++x) {
                        const int difference = int(data->GetUInt8(offset + y * planeStride + x)) -
                                               int(static_cast<uint8_t>(expected[referenceOffset + y * width + x]));
                        // Both measures are gathered in one walk: the count decides the bit-exact
                        // cases, the squared error the others.
                        mismatches += difference != 0;
                        squaredError += double(difference) * difference;
                    }
                }
            };
            const size_t chromaStride = stride / 2;
            compare(0, stride, 0, kWidth, kHeight);
            compare(stride * kHeight, chromaStride, kWidth * kHeight, kWidth / 2, kHeight / 2);
            // With a stride of 176 the second chroma plane starts at 25344 + 88 * 72 = 31680,
            // which equals 25344 * 5 / 4, its place in the unpadded reference.
            compare(stride * kHeight + chromaStride * kHeight / 2, chromaStride, kWidth * kHeight * 5 / 4, kWidth / 2,
                    kHeight / 2);
            if (c.minimumPsnr == 0) {
                EXPECT_EQ(mismatches, 0u) << "frame " << f;
            } else if (mismatches != 0) {
                // The mean squared error is squaredError / kFrameSize. The limit of 35 dB allows a
                // mean of about 65025 / 3162 = 20.6, or roughly 4.5 levels per sample.
                const double psnr = 10 * std::log10(255.0 * 255.0 * kFrameSize / squaredError);
                EXPECT_GE(psnr, c.minimumPsnr) << "frame " << f;
            }
        }
    }
}

TEST_F(OpenH264VideoDecodingStrategyTest, ReportsCallsOutOfStateAndAsksForAKeyFrameAfterBrokenInput) {
    const auto strategy = NewStrategy();
    size_t outputs = 0;
    const auto count = [&outputs](const std::shared_ptr<Payload>&) { ++outputs; };
    // Three of these four calls are out of order: decoding and deinitializing before the first
    // Initialize, and the second Initialize. The first Initialize must add no error, as the exact
    // list below shows.
    strategy->DecodeFrame(Nal({0x65, 0x88}, 0), count);
    strategy->Deinitialize();
    strategy->Initialize();
    strategy->Initialize();
    EXPECT_EQ(errors_, (std::vector<std::string>{"Decoder is not initialized", "Decoder is already deinitialized",
                                                 "Decoder is already initialized"}));
    // The early DecodeFrame must report through the error callback alone and not call the output
    // callback.
    EXPECT_EQ(outputs, 0u);

    // A slice with no parameter sets before it cannot be decoded: one key-frame request per frame.
    std::vector<std::shared_ptr<Payload>> out;
    for (uint64_t i = 0; i < 3; ++i) {
        strategy->DecodeFrame(Nal({0x41, 0x9A, 0x00, 0x12, 0x34}, i),
                              [&out](const std::shared_ptr<Payload>& output) { out.push_back(output); });
    }
    // An empty unit must be survived too. It may or may not lead to another request, so the check
    // below sets a lower limit and not an exact count.
    strategy->DecodeFrame(Nal({}, 3), [&out](const std::shared_ptr<Payload>& output) { out.push_back(output); });
    ASSERT_GE(out.size(), 3u);
    for (const auto& payload : out) {
        ASSERT_EQ(payload->GetMediaType(), pipeline::MediaType::kControl);
        EXPECT_EQ(payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
                  pipeline::control::ControlPayloadType::kRequiresKeyFrame);
        // Nal sets no identifier on its payloads, and the requests carry 0.
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(), 0u);
    }
}

// Makes one decoder, then fails.
class OnceDecoderFactory final : public IOpenH264DecoderFactory {
public:
    // The first call goes to the real factory. Later calls return the code 7, which the test
    // expects to find in the error message, and leave the decoder pointer untouched.
    long CreateOpenH264Decoder(std::shared_ptr<ISVCDecoder>* decoder) const override {
        return created_++ == 0 ? OpenH264DecoderFactory().CreateOpenH264Decoder(decoder) : 7;
    }

private:
    // Mutable because the overridden method is const but has to count its calls.
    mutable int created_ = 0;
};

TEST_F(OpenH264VideoDecodingStrategyTest, ARebuildThatCannotMakeADecoderLeavesTheStrategyUninitialized) {
    // Put together by hand because NewStrategy uses the real factory, which doesn't fail on the
    // second call.
    const auto strategy = std::make_shared<OpenH264VideoDecodingStrategy>(
        bufferFactory_, payloadFactory_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_,
                                                         std::make_shared<tavrin::test::SettableTimeProvider>()),
        std::make_shared<OnceDecoderFactory>(), std::make_shared<tavrin::test::SettableTimeProvider>(), logger_,
        std::make_shared<OpenH264Logger>(logger_));
    strategy->SetErrorCallback(
        IH264VideoDecodingStrategy::ErrorCallback([this](const std::string& error) { errors_.push_back(error); }));
    strategy->Initialize();
    std::vector<std::shared_ptr<Payload>> out;
    const auto collect = [&out](const std::shared_ptr<Payload>& output) { out.push_back(output); };
    // Broken sequence parameter sets, marked as key frames: the first one that fails to decode
    // makes the strategy rebuild its decoder, which cannot be made.
    for (uint64_t i = 0; i < 4 && errors_.empty(); ++i) {
        strategy->DecodeFrame(Nal({0x67, 0x42, 0x00, 0x1E}, i), collect);
    }
    ASSERT_EQ(errors_, std::vector<std::string>{"OpenH264 decoder creation failed with code [7]"});
    // The failed rebuild must leave the same state as before Initialize, so both this call and
    // Deinitialize report the errors of a strategy that was not started.
    strategy->DecodeFrame(Nal({0x67, 0x42, 0x00, 0x1E}, 9), collect);
    EXPECT_EQ(errors_.back(), "Decoder is not initialized");
    strategy->Deinitialize();
    EXPECT_EQ(errors_.back(), "Decoder is already deinitialized");
    // Covers all the calls above: neither a picture nor a key-frame request may have come out.
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
