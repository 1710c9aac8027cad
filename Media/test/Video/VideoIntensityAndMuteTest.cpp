// How much picture a raw frame holds, and the black frames a muted track sends instead.
#include "Media/Video/ColorSpaceEnsuringVideoPayloadProviderFactory.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"
#include "Media/Video/VideoIntensityDetectionStrategy.h"
#include "Media/Video/VideoMuteStrategy.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "VpxPayloadBytes.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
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
using pipeline::Payload;
using pipeline::video::Dimensions;

// The time stamp also serves as the sequence number, so the mute test can check with one value
// that both survive.
std::shared_ptr<Payload> Frame(MediaProtocol protocol, const Dimensions& display, const Dimensions& storage,
                               std::vector<uint8_t> bytes, MediaType type = MediaType::kVideo, int64_t timeStamp = 0) {
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = display;
    info.storageDimensions = storage;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(protocol)
        .WithTimeStamp(std::chrono::microseconds(timeStamp))
        .WithSequenceNumber(static_cast<uint64_t>(timeStamp))
        .WithMediaData(test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// A 4:2:0 frame whose luma bytes all have one value.
std::shared_ptr<Payload> Flat(MediaProtocol protocol, const Dimensions& size, uint8_t luma, size_t shortBy = 0) {
    // Flat lays out the luma plane first, then two chroma planes at half size, rounded up: 3x8
    // gives 24 + 2 * 2 * 4 = 40 bytes. Everything starts at 128 and only the luma part is then
    // overwritten.
    const size_t lumaSize = size.width * size.height;
    std::vector<uint8_t> bytes(lumaSize + 2 * ((size.width + 1) / 2) * ((size.height + 1) / 2), 128);
    std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lumaSize), luma);
    // Bytes are cut from the end, so a short frame still has its whole luma plane. A shortBy
    // larger than the frame would wrap the unsigned size.
    bytes.resize(bytes.size() - shortBy);
    return Frame(protocol, size, size, bytes);
}

// The level follows the luma mean: 16 is very quiet, 17 to 22 quiet, 23 and above loud. Whatever
// cannot be measured counts as loud, so a frame the strategy cannot read is not taken for a black
// one.
TEST(VideoIntensityDetectionStrategyTest, TheMeanOfTheLumaPlaneGivesTheLevel) {
    const VideoIntensityDetectionStrategy strategy(std::make_shared<memory::BufferFactory>());
    struct Case {
        std::string name;
        std::shared_ptr<Payload> frame;
        uint8_t level;
        std::string warning;
    };
    // 642 wide: the last two luma bytes of each row are not sampled.
    auto wide = Flat(MediaProtocol::kI420, {642, 2}, 16);
    {
        // Rows lie back to back, so the second one starts at byte 642. The four bytes set to white
        // are columns 640 and 641 of both rows.
        auto bytes = test::BytesOf(wide->GetMediaData());
        bytes[640] = bytes[641] = bytes[642 + 640] = bytes[642 + 641] = 255;
        wide = Frame(MediaProtocol::kI420, {642, 2}, {642, 2}, bytes);
    }
    // A 64x8 frame needs 512 luma and 2 * 32 * 4 = 256 chroma bytes, 768 in all, which is why one
    // byte less reports 767 against 768. A frame that is too narrow or has no rows is also loud
    // but raises no assertion, so its warning stays empty.
    const std::vector<Case> cases{
        {"black", Flat(MediaProtocol::kI420, {64, 8}, 16), IIntensityDetectionStrategy::kVeryQuiet, ""},
        {"just above black", Flat(MediaProtocol::kI420, {64, 8}, 17), IIntensityDetectionStrategy::kQuiet, ""},
        {"nearly black", Flat(MediaProtocol::kI420, {64, 8}, 22), IIntensityDetectionStrategy::kQuiet, ""},
        {"picture", Flat(MediaProtocol::kI420, {64, 8}, 23), IIntensityDetectionStrategy::kLoud, ""},
        {"NV12 black", Flat(MediaProtocol::kNv12, {64, 8}, 16), IIntensityDetectionStrategy::kVeryQuiet, ""},
        {"unsampled columns", wide, IIntensityDetectionStrategy::kVeryQuiet, ""},
        {"3 pixels wide", Flat(MediaProtocol::kI420, {3, 8}, 16), IIntensityDetectionStrategy::kLoud, ""},
        {"no rows", Flat(MediaProtocol::kI420, {64, 0}, 16), IIntensityDetectionStrategy::kLoud, ""},
        {"short buffer", Flat(MediaProtocol::kI420, {64, 8}, 16, 1), IIntensityDetectionStrategy::kLoud,
         "Image buffer size[767] is less than computed yuv size[768]"},
        {"another format", Frame(MediaProtocol::kBgra, {4, 4}, {4, 4}, std::vector<uint8_t>(64)),
         IIntensityDetectionStrategy::kLoud, "Input format cannot be processed: [BGRA]"},
        {"audio", Frame(MediaProtocol::kPcm, {4, 4}, {4, 4}, {}, MediaType::kAudio), IIntensityDetectionStrategy::kLoud,
         "Cannot process non-video packets, received: ["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the call, so that the count covers this one frame.
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(strategy.GetIntensityLevel(c.frame), c.level);
        // A refusal asserts exactly once; together with the text check below, that one assertion
        // must be the expected one.
        EXPECT_EQ(expected.Count(), c.warning.empty() ? 0U : 1U);
        if (!c.warning.empty()) {
            EXPECT_EQ(expected.CountContaining(c.warning), 1U);
        }
    }
}

TEST(VideoMuteStrategyTest, MutedFramesKeepTheirTimingAndCarryABlackPictureOfTheirSize) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    // The inner factory draws the black picture, and the outer one brings it to the colour format
    // asked for. That is how a muted I420 frame gets an I420 picture, as checked below.
    const auto blackFrames = std::make_shared<ColorSpaceEnsuringVideoPayloadProviderFactory>(
        std::make_shared<SingleColorVideoPayloadProviderFactory>(
            RgbColor::kBlack, std::make_shared<DrawingPrimitiveFactory>(), payloadFactory, bufferFactory,
            std::make_shared<tavrin::test::SettableTimeProvider>(0)),
        bufferFactory, payloadFactory, nullptr);
    const VideoMuteStrategy strategy(blackFrames, payloadFactory);
    const VideoIntensityDetectionStrategy intensity(bufferFactory);

    const auto picture = [](const Dimensions& size, int64_t timeStamp) {
        // The 3 / 2 covers the luma plane and two quarter-size chroma planes and is exact for even
        // sizes only: 640x480 gives 460800 bytes. The value 200 is far above black, so a very
        // quiet result cannot come from the input picture.
        return Frame(MediaProtocol::kI420, size, size, std::vector<uint8_t>(size.width * size.height * 3 / 2, 200),
                     MediaType::kVideo, timeStamp);
    };
    const auto first = strategy.DoMute(picture({640, 480}, 1000));
    const auto second = strategy.DoMute(picture({640, 480}, 2000));
    const auto larger = strategy.DoMute(picture({1280, 720}, 3000));
    // Compares buffer pointers, not bytes: two frames of one size share a single black picture,
    // and a new size brings a new buffer.
    EXPECT_EQ(first->GetMediaData(), second->GetMediaData());
    EXPECT_NE(first->GetMediaData(), larger->GetMediaData());
    // Sharing the picture must not mix up the frames: each muted payload keeps the time stamp and
    // sequence number of its own input, though first and second point at the same buffer.
    for (const auto& [muted, timeStamp, size] : std::vector<std::tuple<std::shared_ptr<Payload>, int64_t, Dimensions>>{
             {first, 1000, {640, 480}}, {second, 2000, {640, 480}}, {larger, 3000, {1280, 720}}}) {
        EXPECT_EQ(muted->GetTimeStamp().count(), timeStamp);
        EXPECT_EQ(muted->GetSequenceNumber(), static_cast<uint64_t>(timeStamp));
        EXPECT_EQ(muted->GetMediaProtocol(), MediaProtocol::kI420);
        EXPECT_EQ(muted->GetPayloadInfo().GetVideoInfo().displayDimensions, size);
        // The level detector serves as the judge of blackness: it gives this level for a luma mean
        // of 16.
        EXPECT_EQ(intensity.GetIntensityLevel(muted), IIntensityDetectionStrategy::kVeryQuiet);
    }

    // Muting accepts video only; other payloads throw instead of passing through.
    EXPECT_THROW(strategy.DoMute(Frame(MediaProtocol::kPcm, {0, 0}, {0, 0}, {}, MediaType::kAudio)),
                 system::TavrinException);
    // The failed call leaves the kept picture in place: the next 1280x720 frame still gets the
    // buffer made for the earlier one.
    EXPECT_EQ(strategy.DoMute(picture({1280, 720}, 4000))->GetMediaData(), larger->GetMediaData());
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
