/*
 * Runs frames through ColorSpaceConversionFilter and compares the output bytes with an independent
 * reference. Source pictures come from an external ffmpeg process or are filled in by hand,
 * Frame() wraps them in a payload, and Filter() builds a converter from an ordered list of
 * accepted formats. Routes that only rearrange bytes are judged against ffmpeg, while routes whose
 * arithmetic differs there are judged against libyuv called directly. Further tests cover V210
 * unpacking, storage strides wider than the picture, the choice of target, failure messages and a
 * throttled warning. An ffmpeg executable must be available to the tests that generate pictures.
 */
#include "Media/Video/ColorSpaceConversionFilter.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Reads through the const IBuffer interface into a vector of its own, so the bytes stay valid
// after the payload is released.
Bytes BytesOf(const std::shared_ptr<const memory::IBuffer>& buffer) {
    Bytes bytes(buffer->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer->GetUInt8(i);
    }
    return bytes;
}

// One frame of ffmpeg's test picture in `format` at width x height, raw.
Bytes FfmpegFrame(const std::string& format, size_t width, size_t height, const std::string& codec = "rawvideo") {
    // The picture is generated at 352x288 and then scaled with nearest neighbour, so the requested
    // size changes the sampling but not the source. The codec decides the packing: "rawvideo"
    // writes the planes of the format as they are, "v210" packs 10-bit 4:2:2 samples into words.
    const auto result = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=352x288,format=yuv420p", "-frames:v", "1",
         "-vf", "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=neighbor,format=" + format,
         "-c:v", codec, "-f", "rawvideo", "-"});
    // ASSERT_ macros need a function returning void, so a failed run is only recorded here and the
    // caller goes on with whatever output there was.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return Bytes(result.output.begin(), result.output.end());
}

// Converts a raw frame with ffmpeg (unscaled, so pixel shuffles are exact).
Bytes FfmpegConvert(const Bytes& frame, const std::string& from, const std::string& to, size_t width, size_t height) {
    // Argument order matters to ffmpeg: options before "-i" describe the headerless input, so the
    // first "-pix_fmt" and "-s" must stay there, and the second "-pix_fmt" applies to the output.
    // The frame itself is passed as the second argument to Run and read from standard input.
    const auto result = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", from, "-s",
         std::to_string(width) + "x" + std::to_string(height), "-i", "-", "-sws_flags", "accurate_rnd+bitexact",
         "-pix_fmt", to, "-f", "rawvideo", "-"},
        std::string(frame.begin(), frame.end()));
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return Bytes(result.output.begin(), result.output.end());
}

// Holds the factories and the logger that the filters of one test share, and makes payloads and
// filters from them.
class ColorSpaceConversionFilterTest : public testing::Test {
protected:
    // Builds a video payload around a copy of the bytes. A storage size of 0 means "same as
    // displayed", so only tests about strides need to pass one. The byte count is not compared
    // with the dimensions, which lets the failure tests hand in frames that are too short.
    std::shared_ptr<Payload> Frame(MediaProtocol protocol, const Bytes& bytes, uint64_t width, uint64_t height,
                                   uint64_t storageWidth = 0, uint64_t storageHeight = 0) {
        auto buffer = bufferFactory_->CreateBuffer(bytes.size(), bytes.size());
        // An empty vector may return a null data pointer, and memcpy must not be given one even
        // for zero bytes. The zero-sized V210 case comes through here.
        if (!bytes.empty()) {
            std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data(), bytes.size());
        }
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        info.storageDimensions = {storageWidth == 0 ? width : storageWidth,
                                  storageHeight == 0 ? height : storageHeight};
        // Frame number 77, sequence number 12 and RTP time stamp 3456 are arbitrary marks; the
        // route test looks for them on the converted payload.
        info.frameNumber = 77;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(12)
            .WithRtpTimeStamp(3456)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // The order of the outputs is the order of preference. The constructor itself throws on an
    // empty list or an unsupported format, so such a failure appears before any Convert call.
    std::shared_ptr<ColorSpaceConversionFilter> Filter(std::initializer_list<MediaProtocol> outputs) {
        return std::make_shared<ColorSpaceConversionFilter>(bufferFactory_, payloadFactory_, logger_, outputs);
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
};

// Reference conversions by libyuv called directly, for routes whose arithmetic (chroma siting, colour
// matrix) ffmpeg does differently.
using Reference = std::function<Bytes(const Bytes&, int, int)>;

// Adapts a libyuv routine with three source planes and one packed target to a Reference. The
// planes are taken to lie tightly one after another: Y at 0, U at w*h, V at w*h + cw*ch. For
// 320x240 that is 0, 76800 and 96000.
Reference FromI420(int (*routine)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int,
                                  int),
                   int bytesPerPixel) {
    return [routine, bytesPerPixel](const Bytes& in, int w, int h) {
        // Chroma dimensions round up, so an odd width or height still has a sample for its last
        // column or row.
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        Bytes out(static_cast<size_t>(bytesPerPixel * w * h));
        EXPECT_EQ(routine(in.data(), w, in.data() + w * h, cw, in.data() + w * h + cw * ch, cw, out.data(),
                          bytesPerPixel * w, w, h),
                  0);
        return out;
    };
}

// Same idea for one luma plane followed by interleaved chroma, with a fixed 4 bytes per output
// pixel. The chroma stride is two bytes per rounded-up chroma column, so a width of 5 would give
// 6.
Reference FromBiPlanar(int (*routine)(const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int, int)) {
    return [routine](const Bytes& in, int w, int h) {
        Bytes out(static_cast<size_t>(4 * w * h));
        EXPECT_EQ(routine(in.data(), w, in.data() + w * h, 2 * ((w + 1) / 2), out.data(), 4 * w, w, h), 0);
        return out;
    };
}

// Through I420 first, as the routes without a direct libyuv routine go.
Reference BiPlanarThroughI420(int (*toI420)(const uint8_t*, int, const uint8_t*, int, uint8_t*, int, uint8_t*, int,
                                            uint8_t*, int, int, int),
                              const Reference& fromI420) {
    // fromI420 is captured by copy because callers pass a temporary; a captured reference would
    // dangle by the time the returned function runs.
    return [toI420, fromI420](const Bytes& in, int w, int h) {
        const int cw = (w + 1) / 2;
        const int ch = (h + 1) / 2;
        Bytes i420(static_cast<size_t>(w * h + 2 * cw * ch));
        EXPECT_EQ(toI420(in.data(), w, in.data() + w * h, 2 * cw, i420.data(), w, i420.data() + w * h, cw,
                         i420.data() + w * h + cw * ch, cw, w, h),
                  0);
        return fromI420(i420, w, h);
    };
}

// Goes through ARGB and then reverses the bytes of each pixel, instead of going through I420. The
// intermediate step is part of the reference because the comparison is byte for byte.
Reference Nv12ToBgra() {
    return [](const Bytes& in, int w, int h) {
        const Bytes argb = FromBiPlanar(libyuv::NV12ToARGB)(in, w, h);
        Bytes out(argb.size());
        EXPECT_EQ(libyuv::ARGBToBGRA(argb.data(), 4 * w, out.data(), 4 * w, w, h), 0);
        return out;
    };
}

// libyuv names 4-byte formats by the order of a little-endian 32-bit word; ffmpeg by memory order.
TEST_F(ColorSpaceConversionFilterTest, RoutesMatchFfmpegRearrangementsAndLibyuvArithmetic) {
    struct Case {
        MediaProtocol from;
        const char* ffmpegFrom;
        MediaProtocol to;
        const char* ffmpegTo;
        Reference libyuvReference;  // empty: ffmpeg's conversion is the reference, byte for byte
    };
    // The format names in a row differ because of byte order: the ARGB word 0xAARRGGBB lies in
    // little-endian memory as B, G, R, A, which ffmpeg calls "bgra". In the same way kBgra pairs
    // with "argb", kRgba with "abgr" and kAbgr with "rgba". A new row must keep this pairing or
    // the reference will have its channels swapped.
    const Case cases[] = {
        {MediaProtocol::kI420, "yuv420p", MediaProtocol::kNv12, "nv12", nullptr},
        {MediaProtocol::kNv12, "nv12", MediaProtocol::kI420, "yuv420p", nullptr},
        {MediaProtocol::kNv21, "nv21", MediaProtocol::kI420, "yuv420p", nullptr},
        {MediaProtocol::kArgb, "bgra", MediaProtocol::kBgra, "argb", nullptr},
        {MediaProtocol::kArgb, "bgra", MediaProtocol::kRgba, "abgr", nullptr},
        {MediaProtocol::kArgb, "bgra", MediaProtocol::kAbgr, "rgba", nullptr},
        {MediaProtocol::kI420, "yuv420p", MediaProtocol::kUyvy, "uyvy422", FromI420(libyuv::I420ToUYVY, 2)},
        {MediaProtocol::kNv12, "nv12", MediaProtocol::kUyvy, "uyvy422",
         BiPlanarThroughI420(libyuv::NV12ToI420, FromI420(libyuv::I420ToUYVY, 2))},
        {MediaProtocol::kI420, "yuv420p", MediaProtocol::kArgb, "bgra", FromI420(libyuv::I420ToARGB, 4)},
        {MediaProtocol::kI420, "yuv420p", MediaProtocol::kBgra, "argb", FromI420(libyuv::I420ToBGRA, 4)},
        {MediaProtocol::kI420, "yuv420p", MediaProtocol::kAbgr, "rgba", FromI420(libyuv::I420ToABGR, 4)},
        {MediaProtocol::kNv12, "nv12", MediaProtocol::kArgb, "bgra", FromBiPlanar(libyuv::NV12ToARGB)},
        {MediaProtocol::kNv12, "nv12", MediaProtocol::kBgra, "argb", Nv12ToBgra()},
        {MediaProtocol::kNv12, "nv12", MediaProtocol::kAbgr, "rgba",
         BiPlanarThroughI420(libyuv::NV12ToI420, FromI420(libyuv::I420ToABGR, 4))},
        {MediaProtocol::kNv21, "nv21", MediaProtocol::kArgb, "bgra", FromBiPlanar(libyuv::NV21ToARGB)},
        {MediaProtocol::kNv21, "nv21", MediaProtocol::kAbgr, "rgba",
         BiPlanarThroughI420(libyuv::NV21ToI420, FromI420(libyuv::I420ToABGR, 4))},
    };
    // 322x242 gives chroma planes of 161x121, so odd chroma dimensions and widths that are not a
    // multiple of 4 are covered as well as the even 320x240.
    for (const auto& size : {std::make_pair(320u, 240u), std::make_pair(322u, 242u)}) {
        for (const auto& c : cases) {
            const int w = static_cast<int>(size.first);
            const int h = static_cast<int>(size.second);
            const Bytes source = FfmpegFrame(c.ffmpegFrom, size.first, size.second);
            // An empty std::function tests as false, which is how the nullptr rows select ffmpeg.
            const Bytes expected = c.libyuvReference
                                       ? c.libyuvReference(source, w, h)
                                       : FfmpegConvert(source, c.ffmpegFrom, c.ffmpegTo, size.first, size.second);
            const auto output = Filter({c.to})->Convert(Frame(c.from, source, size.first, size.second));
            ASSERT_EQ(output->GetMediaProtocol(), c.to);
            // Comparing inside EXPECT_TRUE makes a mismatch report the route and size rather than
            // the contents of two vectors.
            EXPECT_TRUE(BytesOf(output->GetMediaData()) == expected)
                << c.ffmpegFrom << " to " << c.ffmpegTo << " at " << w << "x" << h;
            const auto& info = output->GetPayloadInfo().GetVideoInfo();
            EXPECT_EQ(info.storageDimensions, (pipeline::video::Dimensions{size.first, size.second}));
            EXPECT_EQ(info.frameNumber, 77);
            EXPECT_EQ(output->GetSequenceNumber(), 12u);
            EXPECT_EQ(output->GetRtpTimeStamp(), 3456u);
        }
    }
}

// Compares a real picture with ffmpeg's own 8-bit conversion first, then uses synthetic frames to
// pin down rounding and row ends.
TEST_F(ColorSpaceConversionFilterTest, V210UnpacksToUyvyLikeFfmpegAndStaysInsideItsRows) {
    const size_t width = 1920;
    const size_t height = 4;
    const Bytes v210 = FfmpegFrame("yuv422p10le", width, height, "v210");
    // Six pixels take four 32-bit words, so 1920 pixels are 320 groups of 16 bytes, or 5120 bytes
    // a row with no padding.
    ASSERT_EQ(v210.size(), 5120u * height);
    // The reference starts from the same picture in planar 10-bit form, so it does not depend on
    // any V210 decoder.
    const Bytes reference =
        FfmpegConvert(FfmpegFrame("yuv422p10le", width, height), "yuv422p10le", "uyvy422", width, height);
    const auto output = Filter({MediaProtocol::kUyvy})->Convert(Frame(MediaProtocol::kV210, v210, width, height));
    const Bytes actual = BytesOf(output->GetMediaData());
    ASSERT_EQ(actual.size(), reference.size());
    int largest = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        largest = std::max(largest, std::abs(int(actual[i]) - int(reference[i])));
    }
    // Going from 10 to 8 bits may round differently in the two implementations, so a difference of
    // one step is accepted.
    EXPECT_LE(largest, 1);

    // Rounding of single components, and storage wider than the picture by 3 or more pixels: the
    // last unit of each row is cut at the row's end (ASan sees any byte written past the buffer).
    struct Case {
        uint64_t width;
        uint64_t storageWidth;
        uint64_t height;
        size_t outputSize;
        uint64_t outputWidth;
    };
    // Output widths are counted in whole units of 6 pixels unless the stored row ends earlier. A
    // width of 4 or 5 becomes 6 pixels, or 12 bytes a row. At 1280 the stored row has 854 words,
    // which end inside the last unit: 854 * 3 = 2562 bytes, or 1281 pixels. The last case expects
    // an empty frame to give an empty result, not a failure.
    const Case cases[] = {{1920, 1920, 2, 3840 * 2, 1920},
                          {1280, 1280, 1, 2562, 1281},
                          {6, 12, 3, 12 * 3, 6},
                          {4, 10, 2, 12 * 2, 6},
                          {5, 5, 1, 12, 6},
                          {0, 6, 0, 0, 0}};
    for (const auto& c : cases) {
        // A pixel has two components and a word holds three, so this is 2 * width / 3 rounded up:
        // 10 pixels are 20 components and need 7 words.
        const uint64_t words = (4 * c.storageWidth + 5) / 6;
        Bytes frame(4 * words * c.height);
        // Written as i + 3 < size because size() - 3 would wrap around for the empty frame.
        for (size_t i = 0; i + 3 < frame.size(); i += 4) {
            // Three 10-bit components from the low bits up. Divided by 4 they are 255.75, 255.25
            // and 128; rounding the first up would give 256, which does not fit a byte, so 255 is
            // expected.
            const uint32_t word = 1023u | 1021u << 10 | 512u << 20;
            std::memcpy(&frame[i], &word, 4);
        }
        const auto converted =
            Filter({MediaProtocol::kUyvy})
                ->Convert(Frame(MediaProtocol::kV210, frame, c.width, c.height, c.storageWidth, c.height));
        const Bytes bytes = BytesOf(converted->GetMediaData());
        EXPECT_EQ(bytes.size(), c.outputSize) << c.width << "/" << c.storageWidth;
        EXPECT_EQ(converted->GetPayloadInfo().GetVideoInfo().storageDimensions.width, c.outputWidth);
        // Each output row is a multiple of 3 bytes long, so the pattern 255, 255, 128 runs on
        // across rows without restarting.
        for (size_t i = 0; i < bytes.size(); ++i) {
            EXPECT_EQ(bytes[i], i % 3 == 2 ? 128 : 255) << i;
        }
    }
}

// Uses bytes equal to their own index, so an output value tells which input position it was read
// from.
TEST_F(ColorSpaceConversionFilterTest, Yv12SwapsItsChromaPlanesAndStridesComeFromStorage) {
    Bytes yv12(6 * 4 + 2 * 3 * 2);
    for (size_t i = 0; i < yv12.size(); ++i) {
        yv12[i] = static_cast<uint8_t>(i);
    }
    const auto i420 =
        BytesOf(Filter({MediaProtocol::kI420})->Convert(Frame(MediaProtocol::kYv12, yv12, 6, 4))->GetMediaData());
    // A 6x4 frame has 24 luma bytes and two chroma planes of 3x2 = 6 bytes. YV12 stores V at 24
    // and U at 30, and I420 wants U first, so bytes 30 to 35 come before 24 to 29.
    Bytes expected(yv12.begin(), yv12.begin() + 24);
    expected.insert(expected.end(), yv12.begin() + 30, yv12.end());
    expected.insert(expected.end(), yv12.begin() + 24, yv12.begin() + 30);
    EXPECT_EQ(i420, expected);

    // NV12 stored 8 wide, shown 6 wide: read with the storage strides, written tight.
    Bytes nv12(8 * 2 + 8 * 1);
    for (size_t i = 0; i < nv12.size(); ++i) {
        nv12[i] = static_cast<uint8_t>(i);
    }
    const auto tight =
        BytesOf(Filter({MediaProtocol::kI420})->Convert(Frame(MediaProtocol::kNv12, nv12, 6, 2, 8, 2))->GetMediaData());
    // The second luma row starts at 8, not 6, and the stored columns 6, 7, 14 and 15 are dropped.
    // Chroma starts at 16 and is split into even positions for U and odd ones for V.
    EXPECT_EQ(tight, (Bytes{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 18, 20, 17, 19, 21}));
}

TEST_F(ColorSpaceConversionFilterTest, ChoosesThePreferredTargetThenAnyReachableOneAndPassesTheRest) {
    const Bytes i420(640 * 480 * 3 / 2, 100);
    const auto i420Frame = Frame(MediaProtocol::kI420, i420, 640, 480);
    // Compares pointers: a frame already in an accepted format is returned as the same payload,
    // not as a copy.
    EXPECT_EQ(Filter({MediaProtocol::kI420})->Convert(i420Frame), i420Frame);
    EXPECT_EQ(Filter({MediaProtocol::kNv12, MediaProtocol::kBgra})->Convert(i420Frame)->GetMediaProtocol(),
              MediaProtocol::kNv12);
    // The I420 bytes can be reused because NV21 has the same size, 640 * 480 * 3 / 2 = 460800.
    // NV21 has no route to UYVY, so the filter moves on to its second choice.
    const auto nv21 = Frame(MediaProtocol::kNv21, i420, 640, 480);
    const auto converted = Filter({MediaProtocol::kUyvy, MediaProtocol::kI420})->Convert(nv21);
    EXPECT_EQ(converted->GetMediaProtocol(), MediaProtocol::kI420);
    EXPECT_EQ(converted->GetMediaData()->GetSize(), 460800u);

    pipeline::PayloadBuilder builder;
    const auto audio =
        builder.WithMediaType(pipeline::MediaType::kAudio).WithMediaProtocol(MediaProtocol::kOpus).BuildPayload();
    // Audio comes back as the same payload even though its protocol is not in the accepted list.
    EXPECT_EQ(Filter({MediaProtocol::kI420})->Convert(audio), audio);

    // ApplyFilter hands its result to the sink before it returns, so the vector can be inspected
    // right after the call.
    std::vector<std::shared_ptr<Payload>> out;
    Filter({MediaProtocol::kNv12})
        ->ApplyFilter(i420Frame,
                      pipeline::SharedPayloadSinkHandler([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); }));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetMediaData()->GetSize(), 460800u);

    // Unreachable pairs give nothing.
    EXPECT_FALSE(Filter({MediaProtocol::kNv12})
                     ->TryConvertTo(Frame(MediaProtocol::kUyvy, Bytes(8, 0), 2, 2), MediaProtocol::kNv12));
    // The target is an argument of its own here and need not be among the formats the filter was
    // built with.
    EXPECT_FALSE(Filter({MediaProtocol::kI420})
                     ->TryConvertTo(Frame(MediaProtocol::kArgb, Bytes(16, 0), 2, 2), MediaProtocol::kYuy2));
    EXPECT_FALSE(Filter({MediaProtocol::kI420})->TryConvertTo(nv21, MediaProtocol::kUyvy));
}

TEST_F(ColorSpaceConversionFilterTest, FailuresNameWhatWasAskedFor) {
    // Six bytes are exactly one 2x2 frame in either format, four luma and two chroma, so these
    // payloads fail because of the requested format and not their size.
    const auto nv12 = Frame(MediaProtocol::kNv12, Bytes(6, 0), 2, 2);
    const auto i420 = Frame(MediaProtocol::kI420, Bytes(6, 0), 2, 2);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Messages are matched as substrings, since the full text holds details that vary. The short
    // frames miss their layout by these amounts: NV12 and YV12 at 2x2 need 6 bytes and get 5, ARGB
    // needs 16 and gets 15, and V210 at 6x2 needs 2 * 16 = 32 and gets 8.
    const Case cases[] = {
        {[&] { Filter({}); }, "Need to provide at least one acceptable color space"},
        {[&] {
             // No Convert call is needed: NV21 is accepted as an input but not as an output, and
             // one such entry makes the whole list fail.
             Filter({MediaProtocol::kI420, MediaProtocol::kNv21});
         },
         "] is not supported for conversion"},
        {[&] { Filter({MediaProtocol::kRgba})->Convert(nv12); }, "Unable to convert payload ["},
        {[&] { Filter({MediaProtocol::kYuy2})->Convert(nv12); }, "Unable to convert payload ["},
        {[&] { Filter({MediaProtocol::kI420})->Convert(Frame(MediaProtocol::kRgba, Bytes(16, 0), 2, 2)); },
         "Invalid input color space detected for conversion: ["},
        {[&] { Filter({MediaProtocol::kI420})->Convert(Frame(MediaProtocol::kH264, Bytes(16, 0), 2, 2)); },
         "Invalid input color space detected for conversion: ["},
        {[&] {
             // RGBA as first choice makes an I420 input fail although NV12 comes next and is
             // reachable. This differs from NV21 with UYVY first, which falls through to the next
             // entry.
             Filter({MediaProtocol::kRgba, MediaProtocol::kNv12})->Convert(i420);
         },
         "Converting from YUV420 Progressive to RGBA Progressive is currently not supported"},
        // A frame shorter than its layout is refused instead of being read past its end.
        {[&] { Filter({MediaProtocol::kI420})->Convert(Frame(MediaProtocol::kNv12, Bytes(5, 0), 2, 2)); },
         "is shorter than its frame layout"},
        {[&] { Filter({MediaProtocol::kNv12})->Convert(Frame(MediaProtocol::kArgb, Bytes(15, 0), 2, 2)); },
         "is shorter than its frame layout"},
        {[&] { Filter({MediaProtocol::kUyvy})->Convert(Frame(MediaProtocol::kV210, Bytes(8, 0), 6, 2)); },
         "should be <= than size after offset"},
        {[&] { Filter({MediaProtocol::kI420})->Convert(Frame(MediaProtocol::kYv12, Bytes(5, 0), 2, 2)); },
         "should be <= than size after offset"},
    };
    for (const auto& c : cases) {
        const std::string failure = tavrin::test::FailureOf(c.call);
        EXPECT_NE(failure.find(c.message), std::string::npos) << c.message << " got " << failure;
    }
}

TEST_F(ColorSpaceConversionFilterTest, Nv12ToBgraWarnsAtMostOnceInFiveSeconds) {
    // Declared before the conversions so that it is already capturing when they run.
    const tavrin::test::CapturedWarnings warnings;
    const auto nv12 = Frame(MediaProtocol::kNv12, Bytes(6, 0), 2, 2);
    const auto filter = Filter({MediaProtocol::kBgra});
    EXPECT_EQ(filter->Convert(nv12)->GetMediaData()->GetSize(), 16u);
    EXPECT_EQ(filter->Convert(nv12)->GetMediaData()->GetSize(), 16u);
    // The bound is an upper one, so the test also passes when no warning is logged. Both
    // conversions must still deliver 2 * 2 * 4 = 16 bytes, whether or not they warn.
    EXPECT_LE(warnings.Count("Color space conversion from NV12 to BGRA is not very efficient."), 1u);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
