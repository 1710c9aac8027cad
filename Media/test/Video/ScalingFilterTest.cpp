/*
 * Checks how ScalingFilter picks a crop and a target size, and that its pixels equal those of
 * libyuv called directly. Patterned frames are pushed through the filter, which converts them to
 * I420 where needed and hands the work to FrameScaler. The result arrives at a sink during the
 * call. Input that cannot be scaled has to come out as the very same payload object, so several
 * tests compare pointers and count the warnings raised on the way.
 */
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/FrameScaler.h"
#include "Media/Video/ScalingFilter.h"
#include "Media/Video/YuvFrame.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>
#include <libyuv/scale.h>

#include <memory>
#include <sstream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;
using Bytes = std::vector<uint8_t>;

// A deterministic picture of the given protocol and storage size.
std::shared_ptr<pipeline::Payload> MakeFrame(
    pipeline::MediaProtocol protocol, Dimensions storage, Dimensions display, size_t shortBy = 0,
    pipeline::video::InterlacingMode interlacing = pipeline::video::InterlacingMode::kProgressive) {
    // The layout follows the storage size alone. The display size is only written into the payload
    // info, which lets a test claim a picture larger than its buffer.
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(protocol, storage.width, storage.height);
    // shortBy cuts bytes off the end, so a value of 1 loses the last byte of the V plane. It must
    // not exceed the layout's total size, or the unsigned subtraction wraps.
    const size_t size = layout.totalSize - shortBy;
    const memory::BufferFactory factory;
    auto buffer = factory.CreateBuffer(size, size);
    for (size_t i = 0; i < size; ++i) {
        // The i / 13 term breaks the period of 256 that i * 7 alone would have: byte 256 is 19 and
        // not 0 again. Without it all rows of a 1280-wide luma plane would be equal, and a crop
        // taken from the wrong row would go unnoticed.
        buffer->SetBytesAsIntegralType<uint8_t>(i, static_cast<uint8_t>((i * 7 + i / 13) & 0xFF));
    }
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = display;
    info.storageDimensions = storage;
    // These values differ from one another and from the usual defaults, so a test can tell which
    // fields the scaled frame carries over and which it resets.
    info.frameNumber = 5;
    info.marker = pipeline::video::VideoMediaMarker::kKeyFrame;
    info.interlacingMode = interlacing;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(31)
        .WithRtpTimeStamp(4500)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(1234))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

Bytes BytesOf(const pipeline::Payload& payload) {
    Bytes bytes(payload.GetMediaData()->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = payload.GetMediaData()->GetUInt8(i);
    }
    return bytes;
}

class ScalingFilterTest : public testing::Test {
protected:
    // Filters differ only in resolution and aspect ratio; they share the fixture's scaler and
    // converter.
    std::shared_ptr<ScalingFilter> NewFilter(uint64_t resolution, const boost::optional<Dimensions>& aspectRatio) {
        return std::make_shared<ScalingFilter>(logger_, bufferFactory_, payloadFactory_, scaler_, converter_,
                                               resolution, aspectRatio);
    }

    // Runs one payload through the filter and returns what came out. The sink refers to a local
    // vector, so the filter has to deliver before ApplyFilter returns. Anything but one payload is
    // a failure, and with none the result is null.
    std::shared_ptr<pipeline::Payload> Apply(ScalingFilter* filter, const std::shared_ptr<pipeline::Payload>& payload) {
        std::vector<std::shared_ptr<pipeline::Payload>> out;
        filter->ApplyFilter(
            payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) { out.push_back(p); }));
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? nullptr : out[0];
    }

    // Order matters: the scaler and the converter below are initialized from the logger and the
    // two factories, so these must be declared first.
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<FrameScaler> scaler_ = std::make_shared<FrameScaler>(bufferFactory_, payloadFactory_);
    const std::shared_ptr<ColorSpaceConversionFilter> converter_ = std::make_shared<ColorSpaceConversionFilter>(
        bufferFactory_, payloadFactory_, logger_,
        std::initializer_list<pipeline::MediaProtocol>{pipeline::MediaProtocol::kI420});
};

TEST_F(ScalingFilterTest, CropsToTheAspectRatioAndScalesTheShorterSide) {
    struct Case {
        Dimensions picture;
        uint64_t resolution;
        boost::optional<Dimensions> aspectRatio;
        Dimensions crop;
        Dimensions target;
    };
    // The resolution sets the target's shorter side and the longer one follows. For 1920x1080 at
    // 480 the width is 853.33 and becomes 854, while 1000x1000 at 721 keeps the odd 721 and gets
    // 720 beside it. With a ratio the target follows the ratio and not the crop: 720x1280 at 16:9
    // is cropped to 720x404, which would scale to about 642x360, yet the target is 640x360. A
    // ratio with a zero side crops nothing and gives a square target, as does an empty picture.
    const Case cases[] = {
        {{1280, 720}, 360, boost::none, {1280, 720}, {640, 360}},
        {{720, 1280}, 360, boost::none, {720, 1280}, {360, 640}},
        {{1920, 1080}, 480, boost::none, {1920, 1080}, {854, 480}},
        {{1280, 720}, 480, Dimensions{4, 3}, {960, 720}, {640, 480}},
        {{1280, 720}, 480, Dimensions{16, 0}, {1280, 720}, {480, 480}},
        {{720, 1280}, 360, Dimensions{16, 9}, {720, 404}, {640, 360}},
        {{1000, 1000}, 721, boost::none, {1000, 1000}, {721, 720}},
        {{0, 0}, 360, boost::none, {0, 0}, {360, 360}},
        {{640, 480}, 480, Dimensions{4, 3}, {640, 480}, {640, 480}},
    };
    for (const auto& c : cases) {
        const auto filter = NewFilter(c.resolution, c.aspectRatio);
        EXPECT_EQ(filter->CalculateCrop(c.picture), c.crop) << c.picture;
        EXPECT_EQ(filter->CalculateTarget(c.picture), c.target) << c.picture;
    }
}

// The crop and scale against libyuv called directly on the centred rectangle.
TEST_F(ScalingFilterTest, ScalesExactlyAsLibyuvOnTheCentredCrop) {
    struct Case {
        Dimensions storage;
        Dimensions display;
        uint64_t resolution;
        boost::optional<Dimensions> aspectRatio;
    };
    // The cases cover a crop in width, a crop in height, chroma planes of odd size (161x121) and a
    // display area smaller than its storage.
    const Case cases[] = {
        {{1280, 720}, {1280, 720}, 480, Dimensions{4, 3}},
        {{720, 1280}, {720, 1280}, 360, Dimensions{16, 9}},
        {{322, 242}, {322, 242}, 120, boost::none},
        {{640, 480}, {630, 470}, 240, Dimensions{1, 1}},
    };
    for (const auto& c : cases) {
        const auto filter = NewFilter(c.resolution, c.aspectRatio);
        const auto input = MakeFrame(pipeline::MediaProtocol::kI420, c.storage, c.display);
        const auto out = Apply(filter.get(), input);
        // Crop and target derive from the display size. In the last case that is 630x470 inside
        // 640x480, so the crop is 470x470 and the storage columns beyond 630 take no part.
        const Dimensions crop = filter->CalculateCrop(c.display);
        const Dimensions target = filter->CalculateTarget(c.display);
        const auto& info = out->GetPayloadInfo().GetVideoInfo();
        EXPECT_EQ(info.displayDimensions, target);
        EXPECT_EQ(info.storageDimensions, target);
        // The frame number is reset from 5 to -1, while the marker, sequence number, RTP time
        // stamp and identifier survive scaling.
        EXPECT_EQ(info.frameNumber, -1);
        EXPECT_EQ(info.marker, pipeline::video::VideoMediaMarker::kKeyFrame);
        EXPECT_EQ(out->GetSequenceNumber(), 31u);
        EXPECT_EQ(out->GetRtpTimeStamp(), 4500u);
        EXPECT_EQ(out->GetPayloadIdentifier(), pipeline::PayloadIdentifier(1234));

        const Bytes source = BytesOf(*input);
        const auto in =
            YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, c.storage.width, c.storage.height);
        const auto to =
            YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, target.width, target.height);
        // The first case removes 1280 - 960 = 320 columns, so 160 go on the left; the last removes
        // 160, so 80 go. The origin lies within the display area, but the row strides below stay
        // those of the storage.
        const size_t ox = (c.display.width - crop.width) / 2;
        const size_t oy = (c.display.height - crop.height) / 2;
        const uint8_t* y = source.data() + oy * in.planeWidths[0] + ox;
        // Chroma has half the resolution, so the offsets are halved, rounding up: 438 rows of luma
        // become 219 rows of chroma, and an odd 161 would become 81.
        const uint8_t* u = source.data() + in.planeSizes[0] + (oy + 1) / 2 * in.planeWidths[1] + (ox + 1) / 2;
        // U and V have the same layout, so stepping on by one plane size lands on the same crop
        // corner in V.
        const uint8_t* v = u + in.planeSizes[1];
        Bytes expected(to.totalSize);
        // The expected planes are packed one after another without padding. The box filter has to
        // match the one the scaler uses, because the comparison below is byte for byte.
        ASSERT_EQ(libyuv::I420Scale(y, int(in.planeWidths[0]), u, int(in.planeWidths[1]), v, int(in.planeWidths[2]),
                                    int(crop.width), int(crop.height), expected.data(), int(to.planeWidths[0]),
                                    expected.data() + to.planeSizes[0], int(to.planeWidths[1]),
                                    expected.data() + to.planeSizes[0] + to.planeSizes[1], int(to.planeWidths[2]),
                                    int(target.width), int(target.height), libyuv::kFilterBox),
                  0);
        EXPECT_EQ(BytesOf(*out), expected) << c.display;
    }
}

TEST_F(ScalingFilterTest, ConvertsOtherFormatsAndPassesWhatItCannotScale) {
    const auto filter = NewFilter(120, boost::none);
    // NV12 interleaves its chroma, so this frame passes through the converter first. The shorter
    // side of 240 becomes 120 and the width follows to 160.
    const auto nv12 = Apply(filter.get(), MakeFrame(pipeline::MediaProtocol::kNv12, {320, 240}, {320, 240}));
    EXPECT_EQ(nv12->GetMediaProtocol(), pipeline::MediaProtocol::kI420);
    EXPECT_EQ(nv12->GetPayloadInfo().GetVideoInfo().displayDimensions, (Dimensions{160, 120}));
    EXPECT_EQ(nv12->GetMediaData()->GetSize(), 160u * 120 * 3 / 2);

    pipeline::PayloadBuilder audioBuilder;
    const auto audio = audioBuilder.WithMediaType(pipeline::MediaType::kAudio).BuildPayload();
    // Comparing shared pointers tests identity: the audio payload itself has to come back, not a
    // copy of it.
    EXPECT_EQ(Apply(filter.get(), audio), audio);

    // The same size is still a new frame.
    const auto same = MakeFrame(pipeline::MediaProtocol::kI420, {160, 120}, {160, 120});
    const auto copied = Apply(filter.get(), same);
    // The first check compares buffer pointers and the second their contents, so a filter that
    // forwarded its input would fail here although the bytes agree.
    EXPECT_NE(copied->GetMediaData(), same->GetMediaData());
    EXPECT_EQ(BytesOf(*copied), BytesOf(*same));

    // Collects warnings from here to the end of the test. The counts add up, which is why the same
    // message is expected once after the empty picture and twice after the resolution of 0.
    const tavrin::test::ExpectedDebugAssertions warnings;
    const auto empty = MakeFrame(pipeline::MediaProtocol::kI420, {0, 0}, {0, 0});
    EXPECT_EQ(Apply(filter.get(), empty), empty);
    EXPECT_EQ(warnings.CountContaining("libyuv scale failed with result [-1]"), 1u);
    const auto zero = MakeFrame(pipeline::MediaProtocol::kI420, {320, 240}, {320, 240});
    // A resolution of 0 leaves libyuv nothing to scale to; it answers -1 and the input is passed
    // on.
    EXPECT_EQ(Apply(NewFilter(0, boost::none).get(), zero), zero);
    EXPECT_EQ(warnings.CountContaining("libyuv scale failed with result [-1]"), 2u);
    // Frames whose data or storage do not hold the picture are refused, never read past.
    const auto shorter = MakeFrame(pipeline::MediaProtocol::kI420, {320, 240}, {320, 240}, 1);
    EXPECT_EQ(Apply(filter.get(), shorter), shorter);
    // The display width of 330 exceeds the 320 stored columns. Together with the frame one byte
    // short of 115200 this makes the two warnings expected below.
    const auto outside = MakeFrame(pipeline::MediaProtocol::kI420, {320, 240}, {330, 240});
    EXPECT_EQ(Apply(filter.get(), outside), outside);
    EXPECT_EQ(warnings.CountContaining("does not hold its storage layout"), 2u);
    const auto interlaced = MakeFrame(pipeline::MediaProtocol::kI420, {320, 240}, {320, 240}, 0,
                                      pipeline::video::InterlacingMode::kInterlacedTopFieldFirst);
    // Interlaced input is scaled all the same, with a warning, and the result is labelled
    // progressive.
    const auto progressive = Apply(filter.get(), interlaced);
    EXPECT_EQ(progressive->GetPayloadInfo().GetVideoInfo().interlacingMode,
              pipeline::video::InterlacingMode::kProgressive);
    EXPECT_EQ(warnings.CountContaining("FrameScaler expects progressive input."), 1u);
    // The scaler itself refuses what is not raw I420 video.
    EXPECT_EQ(scaler_->ScaleFramePayload(audio, {1, 1}, {2, 2}), audio);
    const auto nv21 = MakeFrame(pipeline::MediaProtocol::kNv21, {16, 16}, {16, 16});
    EXPECT_EQ(scaler_->ScaleFramePayload(nv21, {16, 16}, {8, 8}), nv21);
    // The text stops at the opening bracket, so the count does not depend on how a protocol is
    // printed. Two payloads were refused, but only one refusal gives this warning.
    EXPECT_EQ(warnings.CountContaining("FrameScaler requires I420 media protocol, received ["), 1u);
}

TEST_F(ScalingFilterTest, Prints) {
    std::ostringstream none;
    NewFilter(720, boost::none)->Print(&none);
    // An unset ratio prints as N/A, which keeps it apart from a ratio of zeros.
    EXPECT_EQ(none.str(), "ScalingFilter[resolution=[720],aspectRatio=[N/A]]");
    std::ostringstream ratio;
    NewFilter(480, Dimensions{4, 3})->Print(&ratio);
    EXPECT_EQ(ratio.str(), "ScalingFilter[resolution=[480],aspectRatio=[Dimensions[width=4, height=3]]]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
