/*
 * Checks the conversion of platform sample buffers into video payloads: geometry, packed bytes,
 * timing, refusals and platform errors. The fixture builds a sample with a known byte pattern,
 * passes it through one converter with a fixed clock, and compares the payload that comes out. A
 * frame that can't be converted gives false and leaves the output as it was, while a failed lock
 * or timing call throws; a failed unlock is only logged. Faults and assertion throttling are
 * static state, so they are set before each test and restored after it.
 */
#include "Media/Video/Apple/AppleNativeFrameToVideoPayloadConverterStrategy.h"
#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Common/System/TavrinException.h"
#include "Media/NativeFrameHolder.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

namespace native = ::tavrin::media::platform::apple;
using pipeline::MediaProtocol;
using Dimensions = pipeline::video::Dimensions;

// Gives each test its own converter and clock, so no state passes between tests except the static
// settings handled in SetUp and TearDown.
class AppleNativeFrameToVideoPayloadConverterStrategyTest : public ::testing::Test {
protected:
    void SetUp() override {
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = false;
    }
    // Runs after a failed assertion in the test body as well, so an injected fault or the changed
    // throttling setting doesn't reach the next test.
    void TearDown() override {
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = true;
    }

    // A sample of a pixel buffer whose every byte is its offset in the buffer's memory, low byte.
    static std::shared_ptr<native::SampleBuffer> Sample(size_t width, size_t height, uint32_t format,
                                                        native::PixelBuffer::ExtendedPixels extended = {},
                                                        std::vector<native::SampleTimingInfo> timing = {
                                                            {native::MakeTime(1, 30), native::MakeTime(1, 30),
                                                             native::kTimeInvalid}}) {
        std::shared_ptr<native::PixelBuffer> pixelBuffer;
        EXPECT_EQ(native::PixelBuffer::Create(width, height, format, extended, &pixelBuffer), native::kNoError);
        // The base addresses below can be used only under a lock.
        pixelBuffer->LockBaseAddress(0);
        // A packed format has no planes to ask for, so it is treated as one plane and read through
        // the calls that take no plane index.
        const size_t planes = pixelBuffer->IsPlanar() ? pixelBuffer->GetPlaneCount() : 1;
        for (size_t plane = 0; plane < planes; ++plane) {
            uint8_t* base =
                pixelBuffer->IsPlanar() ? pixelBuffer->GetBaseAddressOfPlane(plane) : pixelBuffer->GetBaseAddress();
            const size_t stride =
                pixelBuffer->IsPlanar() ? pixelBuffer->GetBytesPerRowOfPlane(plane) : pixelBuffer->GetBytesPerRow();
            // For a packed format the rows are added up by hand, because the extra rows above and
            // below the picture are part of the memory as well.
            const size_t rows = pixelBuffer->IsPlanar() ? pixelBuffer->GetHeightOfPlane(plane)
                                                        : extended.top + height + extended.bottom;
            for (size_t i = 0; i < stride * rows; ++i) {
                // Each further plane starts 50 higher, so mixed-up planes would show: offset 10
                // holds 10 in the first plane and 60 in the second. Values wrap at 256, so offset
                // 300 in the first plane holds 44.
                base[i] = static_cast<uint8_t>(i + plane * 50);
            }
        }
        // The sample must be handed out unlocked, because a later test takes one more unlock to
        // fail as proof that the converter left no lock.
        pixelBuffer->UnlockBaseAddress(0);
        return std::make_shared<native::SampleBuffer>(nullptr, nullptr, pixelBuffer, std::move(timing), boost::none);
    }

    // The expectation doesn't stop the test, and a refused conversion returns null, so callers
    // that can't rule that out have to check the payload before using it.
    std::shared_ptr<const pipeline::Payload> Convert(const std::shared_ptr<native::SampleBuffer>& sample) const {
        std::shared_ptr<const pipeline::Payload> payload;
        EXPECT_TRUE(converter_.TryConvertCmSampleBufferToPayload(sample, &payload));
        return payload;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> timeProvider_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(7000000);
    // Members are initialized in the order of their declaration, so the converter has to stay
    // below the factory and the clock that it is built from.
    const AppleNativeFrameToVideoPayloadConverterStrategy converter_{
        bufferFactory_, std::make_shared<pipeline::PayloadFactory>(), timeProvider_};
};

TEST_F(AppleNativeFrameToVideoPayloadConverterStrategyTest, SizesTheImageByItsStorageArea) {
    const struct {
        const char* name;
        size_t width;
        size_t height;
        uint32_t format;
        size_t bottom;
        MediaProtocol protocol;
        Dimensions storage;
        // Worked out from the storage area, not the display area. NV12 with extra rows takes 1920
        // * 1088 * 3 / 2 = 3133440 bytes. Odd I420 rounds each chroma side up: 641 * 481 + 2 * 321
        // * 241 = 463043.
        size_t size;
    } cases[] = {
        {"720p NV12", 1280, 720, native::kPixelFormatNv12VideoRange, 0, MediaProtocol::kNv12, {1280, 720}, 1382400},
        {"1080p NV12 with 8 extra rows",
         1920,
         1080,
         native::kPixelFormatNv12VideoRange,
         8,
         MediaProtocol::kNv12,
         {1920, 1088},
         3133440},
        {"odd I420", 641, 481, native::kPixelFormatI420, 0, MediaProtocol::kI420, {641, 481}, 463043},
        {"32BGRA", 16, 8, native::kPixelFormat32Bgra, 0, MediaProtocol::kArgb, {16, 8}, 512},
        {"32ARGB", 16, 8, native::kPixelFormat32Argb, 0, MediaProtocol::kBgra, {16, 8}, 512},
        {"2vuy", 16, 8, native::kPixelFormatUyvy, 0, MediaProtocol::kUyvy, {16, 8}, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        native::PixelBuffer::ExtendedPixels extended;
        // Extra rows are tried only at the bottom, where they simply add to the storage height.
        // Extra rows on top or extra columns on the left would move the picture's origin and are
        // refused.
        extended.bottom = c.bottom;
        const auto payload = Convert(Sample(c.width, c.height, c.format, extended));
        ASSERT_TRUE(payload);
        const auto& info = payload->GetPayloadInfo().GetVideoInfo();
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kVideo);
        EXPECT_EQ(payload->GetMediaProtocol(), c.protocol);
        // The extra rows count toward storage only; the visible size stays 1080 rows when 1088 are
        // stored.
        EXPECT_EQ(info.displayDimensions, (Dimensions{c.width, c.height}));
        EXPECT_EQ(info.storageDimensions, c.storage);
        EXPECT_EQ(info.frameNumber, -1);
        EXPECT_EQ(payload->GetMediaData()->GetSize(), c.size);
        // Both times come from the sample's default timing of 1/30 s, cut down to whole
        // microseconds.
        EXPECT_EQ(payload->GetTimeStamp().count(), 33333);
        EXPECT_EQ(payload->GetDuration().count(), 33333);
        // This is the fixed value of the test clock, not a time from the sample; the segment start
        // repeats it.
        EXPECT_EQ(payload->GetLocalTimeStamp().count(), 7000000);
        EXPECT_EQ(payload->GetSegmentStartTimeStamp(), payload->GetLocalTimeStamp());
        EXPECT_EQ(payload->GetSequenceNumber(), 0u);
    }
}

TEST_F(AppleNativeFrameToVideoPayloadConverterStrategyTest, PackedRowsLoseTheirPadding) {
    const auto sample = Sample(100, 10, native::kPixelFormat32Bgra);
    // A row of 100 pixels needs 400 bytes but takes 448 in the buffer, so there are 48 bytes of
    // padding to drop.
    ASSERT_EQ(sample->GetImageBuffer()->GetBytesPerRow(), 448u);
    const auto payload = Convert(sample);
    ASSERT_EQ(payload->GetMediaData()->GetSize(), 4000u);
    const uint8_t* data = payload->GetMediaData()->GetDirectPointer()->GetPointer();
    for (size_t row = 0; row < 10; ++row) {
        // Row 1 must start with source offset 448, which is 192 as a byte, and end with offset
        // 847, which is 79. Had the padding been kept, the first byte would be offset 400, or 144.
        EXPECT_EQ(data[row * 400], static_cast<uint8_t>(row * 448)) << row;
        EXPECT_EQ(data[row * 400 + 399], static_cast<uint8_t>(row * 448 + 399)) << row;
    }
}

TEST_F(AppleNativeFrameToVideoPayloadConverterStrategyTest, TakesTimingFromTheFirstEntryOrNone) {
    // Each timing entry lists duration, presentation time and decode time in that order, so {1/25,
    // 3/2} means a duration of 40000 and a time stamp of 1500000. Missing or invalid times give 0
    // and don't stop the conversion.
    const struct {
        const char* name;
        std::vector<native::SampleTimingInfo> timing;
        int64_t timeStamp;
        int64_t duration;
    } cases[] = {
        {"no entries", {}, 0, 0},
        {"invalid times", {{native::kTimeInvalid, native::kTimeInvalid, native::kTimeInvalid}}, 0, 0},
        {"two entries, the first counts",
         {{native::MakeTime(1, 25), native::MakeTime(3, 2), native::kTimeInvalid},
          {native::MakeTime(1, 5), native::MakeTime(9, 1), native::kTimeInvalid}},
         1500000,
         40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = Convert(Sample(16, 16, native::kPixelFormatNv12VideoRange, {}, c.timing));
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->GetTimeStamp().count(), c.timeStamp);
        EXPECT_EQ(payload->GetDuration().count(), c.duration);
    }
}

TEST_F(AppleNativeFrameToVideoPayloadConverterStrategyTest, RefusesFramesItCannotConvertAndAlwaysUnlocks) {
    struct Case {
        const char* name;
        std::shared_ptr<native::SampleBuffer> sample;
        std::string check;
    };
    native::PixelBuffer::ExtendedPixels left;
    // Two extra columns on the left are enough for a refusal; the other sides stay at zero so the
    // message has exact numbers to match.
    left.left = 2;
    const Case cases[] = {
        {"no pixel buffer", std::make_shared<native::SampleBuffer>(nullptr, nullptr),
         "CMSampleBufferRef is expected to contain a CVPixelBufferRef, but returned null"},
        {"full-range NV12", Sample(16, 16, native::kPixelFormatNv12FullRange),
         "Unable to convert pixel buffer pixel format [875704422] to a media protocol"},
        {"extra columns on the left", Sample(16, 16, native::kPixelFormatNv12VideoRange, left),
         "Can only convert native pixel buffers with 0 extra rows on top but got [0], and 0 extra columns on the left "
         "but got [2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so an assertion from an earlier case isn't counted here.
        tavrin::test::ExpectedDebugAssertions checks;
        pipeline::PayloadBuilder builder;
        const std::shared_ptr<const pipeline::Payload> before = builder.BuildPayload();
        // Starts as a real payload instead of null, so the comparison after the refusal shows
        // whether the converter touched the output at all.
        std::shared_ptr<const pipeline::Payload> out = before;
        EXPECT_FALSE(converter_.TryConvertCmSampleBufferToPayload(c.sample, &out));
        EXPECT_EQ(out, before);
        // Read before the second conversion below, since that one gets the same sample and can
        // raise the same assertion again.
        EXPECT_EQ(checks.CountContaining(c.check), 1u);
        bool called = false;
        // The same sample goes in through the generic frame holder. This entry point hands its
        // result to a callback, so a refusal must return false without calling it.
        EXPECT_FALSE(
            converter_.TryConvertToPayload(native::NativeFrameBridge::MakeHolder(c.sample),
                                           [&](const std::shared_ptr<const pipeline::Payload>&) { called = true; }));
        EXPECT_FALSE(called);
    }

    const std::string error = "]. Error: The operation couldn\u2019t be completed. (OSStatus error -12736.)";
    const struct {
        std::atomic<native::OsStatus>* fault;
        std::string text;
    } failures[] = {
        {&native::PlatformFaults::pixelBufferLockStatus,
         "Unable to execute [CVPixelBufferLockBaseAddress(pixelBuffer, kCVPixelBufferLock_ReadOnly)" + error},
        {&native::PlatformFaults::sampleTimingStatus,
         "Unable to execute [CMSampleBufferGetSampleTimingInfoArray(sampleBuffer, 0, nullptr, &timingCount)" + error},
        {&native::PlatformFaults::sampleTimingEntryStatus,
         "Unable to execute [CMSampleBufferGetSampleTimingInfo(sampleBuffer, 0, &timingInfo)" + error},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.text);
        // Built before the fault is set, because building a sample locks its pixel buffer and the
        // lock fault would hit that call first.
        const auto sample = Sample(16, 16, native::kPixelFormatI420);
        *failure.fault = native::kSampleBufferNoSampleTimingInfo;
        std::shared_ptr<const pipeline::Payload> out;
        try {
            converter_.TryConvertCmSampleBufferToPayload(sample, &out);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(failure.text), std::string::npos) << exception.what();
        }
        // Cleared inside the loop so that the next sample is built, and the next fault tested,
        // without this one.
        native::PlatformFaults::Reset();
        EXPECT_FALSE(out);
        // Nothing stays locked: one more unlock finds no lock.
        EXPECT_EQ(sample->GetImageBuffer()->UnlockBaseAddress(0), native::kPixelBufferError);
    }

    // By the time of the unlock the frame has been copied, so a failure there must not cost the
    // payload: the conversion still succeeds and the error only reaches the log. Building the
    // sample also meets this fault, but its result is ignored there.
    native::PlatformFaults::pixelBufferUnlockStatus = native::kPixelBufferError;
    // Has to exist before the conversion runs in order to catch the message.
    tavrin::test::CapturingLogSink sink;
    EXPECT_TRUE(Convert(Sample(16, 16, native::kPixelFormatI420)));
    EXPECT_TRUE(sink.Contains(
        "Unable to execute [CVPixelBufferUnlockBaseAddress(pixelBuffer, kCVPixelBufferLock_ReadOnly)]. Error: "));
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
