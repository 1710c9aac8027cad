/*
 * Checks the static conversions between pipeline video payloads and the platform's pixel and
 * sample buffers. The cases build up in layers: raw plane copies first, then a whole planar buffer
 * copied into a packed layout, then the format and time mappings, and last the allocation of a
 * sample buffer, which relies on both mappings. Refusals come back as false, in some cases with a
 * debug assertion, while a failed platform call or an unsupported mirror size throws. Platform
 * failures are injected through static fault values, so a case that sets one has to reset it
 * before the next case runs.
 */
#include "Media/Video/YuvFrame.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"
#include "Video/Apple/AppleNativeFrameHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinException.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using Bytes = std::vector<uint8_t>;
namespace native = ::tavrin::media::platform::apple;

// Strides are in bytes, and each row copies the smaller of the two. When mirroring into a narrower
// row, the pixels come from the end of the source row: {1, 2, 3, 4} into two bytes gives {4, 3},
// not {2, 1}.
TEST(AppleNativeFrameHelperTest, CopyPlaneCopiesTheNarrowerStrideAndMirrorsInPixelUnits) {
    struct Case {
        const char* name;
        Bytes source;
        size_t sourceStride;
        size_t destinationStride;
        size_t rows;
        // Bytes that must stay together when a row is reversed. With size 2, {10, 11, 20, 21}
        // becomes {20, 21, 10, 11}; reversing single bytes would give {21, 20, 11, 10} and swap
        // the halves of each pair.
        size_t pixelSize;
        bool mirror;
        Bytes expected;  // the destination, 0xEE where nothing may be written
    };
    const std::vector<Case> cases{
        {"equal strides", {1, 2, 3, 4, 5, 6}, 3, 3, 2, 1, false, {1, 2, 3, 4, 5, 6}},
        {"wider destination", {1, 2, 3, 4}, 2, 3, 2, 1, false, {1, 2, 0xEE, 3, 4, 0xEE}},
        {"narrower destination", {1, 2, 3, 4, 5, 6}, 3, 2, 2, 1, false, {1, 2, 4, 5}},
        {"8-bit mirror", {1, 2, 3, 4}, 4, 4, 1, 1, true, {4, 3, 2, 1}},
        {"8-bit mirror, two rows", {1, 2, 3, 4, 5, 6}, 3, 3, 2, 1, true, {3, 2, 1, 6, 5, 4}},
        {"8-bit mirror into a narrower row", {1, 2, 3, 4}, 4, 2, 1, 1, true, {4, 3}},
        {"16-bit mirror keeps each pair", {10, 11, 20, 21}, 4, 4, 1, 2, true, {20, 21, 10, 11}},
        {"16-bit mirror into a narrower row", {10, 11, 20, 21, 30, 31}, 6, 4, 1, 2, true, {30, 31, 20, 21}},
    };
    for (const auto& c : cases) {
        // Sized from the expected bytes and filled with the marker, so a write into the gap of a
        // wider destination row shows up. With strides 2 and 3, bytes 2 and 5 must still be 0xEE.
        Bytes destination(c.expected.size(), 0xEE);
        AppleNativeFrameHelper::CopyPlane(destination.data(), c.destinationStride, c.source.data(), 0, c.sourceStride,
                                          c.rows, c.pixelSize, c.mirror);
        EXPECT_EQ(destination, c.expected) << c.name;
    }
    // The source offset moves the first row.
    Bytes destination(2);
    const Bytes source{9, 9, 7, 8};
    AppleNativeFrameHelper::CopyPlane(destination.data(), 2, source.data(), 2, 2, 1, 1, false);
    EXPECT_EQ(destination, (Bytes{7, 8}));
}

// Mirroring handles pixels of one and two bytes in the cases above; for four bytes it throws
// instead of producing a wrongly ordered row. The row here is 8 bytes, so two whole pixels, and
// only the pixel size can be the reason for the refusal.
TEST(AppleNativeFrameHelperTest, MirroringFourBytePixelsThrows) {
    Bytes destination(8);
    const Bytes source(8, 1);
    try {
        AppleNativeFrameHelper::CopyPlane(destination.data(), 8, source.data(), 0, 8, 1, 4, true);
        FAIL() << "no exception";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("Don't know how to mirror planes with pixel size [4]"),
                  std::string::npos)
            << error.what();
    }
}

// A pixel buffer's padded rows come out packed; counts that differ or an unlocked buffer are refused.
TEST(AppleNativeFrameHelperTest, PlanarPixelBuffersAreCopiedOutPackedOrRefused) {
    native::PixelBuffer image(1080, 7);
    // Plane addresses can be read only while the buffer is locked, so the lock has to come before
    // the fill and stay in place for the copy.
    ASSERT_EQ(image.LockBaseAddress(0), native::kNoError);
    const size_t stride = image.GetBytesPerRowOfPlane(0);
    // Without padding the packed copy would equal a plain block copy, and the check below would
    // prove nothing.
    ASSERT_GT(stride, 1080u);
    for (size_t plane = 0; plane < 2; ++plane) {
        for (size_t row = 0; row < image.GetHeightOfPlane(plane); ++row) {
            // The whole stride is filled, padding included, with a value that names the plane and
            // row: luma rows hold 0 to 6 and chroma rows 100 to 103. If padding were copied too,
            // each row's value would run on past its 1080 bytes.
            std::memset(image.GetBaseAddressOfPlane(plane) + row * stride, static_cast<int>(plane * 100 + row), stride);
        }
    }
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kNv12, 1080, 7);
    Bytes packed(layout.totalSize, 0xEE);
    ASSERT_TRUE(
        AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(packed.data(), layout, pipeline::MediaProtocol::kNv12, image));
    // Seven luma rows and four chroma rows, since 7 / 2 rounds up, make 11 * 1080 = 11880 bytes
    // with no gaps. An odd height is used so that rounding down would lose the last chroma row.
    Bytes expected;
    for (size_t row = 0; row < 7; ++row) {
        expected.insert(expected.end(), 1080, static_cast<uint8_t>(row));
    }
    for (size_t row = 0; row < 4; ++row) {
        expected.insert(expected.end(), 1080, static_cast<uint8_t>(100 + row));
    }
    EXPECT_TRUE(packed == expected);

    // Collects the debug assertions raised from here on, so the two refusals below can be matched
    // by their message.
    tavrin::test::ExpectedDebugAssertions checks;
    const auto i420 = YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, 1080, 7);
    Bytes other(i420.totalSize);
    // The buffer is still locked here, so the differing plane count is the only thing that can
    // cause the refusal.
    EXPECT_FALSE(
        AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(other.data(), i420, pipeline::MediaProtocol::kI420, image));
    EXPECT_EQ(checks.CountContaining("Destination has [3] planes, source pixel buffer has [2]"), 1u);
    ASSERT_EQ(image.UnlockBaseAddress(0), native::kNoError);
    // Same arguments as the copy that succeeded above; only the lock is gone, which makes the base
    // address unavailable.
    EXPECT_FALSE(
        AppleNativeFrameHelper::TryCopyPlanarPixelBuffer(packed.data(), layout, pipeline::MediaProtocol::kNv12, image));
    EXPECT_EQ(checks.CountContaining("Unable to access Pixel Buffer plane [0] base address"), 1u);
    // An unlock without a matching lock is an error, which shows that neither refused copy left a
    // lock of its own behind.
    EXPECT_EQ(image.UnlockBaseAddress(0), native::kPixelBufferError);
}

TEST(AppleNativeFrameHelperTest, MapsRawVideoProtocolsToPixelFormatsBothWays) {
    using pipeline::MediaProtocol;
    // Each pair is checked in both directions, so a protocol and its pixel format must map back to
    // each other. The two 32-bit formats are named in opposite byte order on the two sides: kBgra
    // pairs with 32ARGB and kArgb with 'BGRA'.
    const struct {
        MediaProtocol protocol;
        uint32_t pixelFormat;
    } pairs[] = {
        {MediaProtocol::kI420, 0x79343230},  // 'y420'
        {MediaProtocol::kNv12, 0x34323076},  // '420v'
        {MediaProtocol::kUyvy, 0x32767579},  // '2vuy'
        {MediaProtocol::kBgra, 32},          // 32ARGB: the formats cross over
        {MediaProtocol::kArgb, 0x42475241},  // 'BGRA'
    };
    for (const auto& pair : pairs) {
        EXPECT_EQ(AppleNativeFrameHelper::TryGetPixelFormat(pair.protocol), pair.pixelFormat) << pair.protocol;
        EXPECT_EQ(AppleNativeFrameHelper::TryGetMediaProtocol(pair.pixelFormat), pair.protocol) << pair.protocol;
    }
    // Raw layouts without a counterpart in the table, plus one compressed protocol. They must give
    // an empty result, not the nearest format, because the bytes would then be read in the wrong
    // order.
    for (const auto protocol : {MediaProtocol::kYuy2, MediaProtocol::kRgba, MediaProtocol::kNv21, MediaProtocol::kYv12,
                                MediaProtocol::kAbgr, MediaProtocol::kV210, MediaProtocol::kH264}) {
        EXPECT_FALSE(AppleNativeFrameHelper::TryGetPixelFormat(protocol)) << protocol;
    }
    // Full-range NV12 ('420f') has no protocol.
    EXPECT_FALSE(AppleNativeFrameHelper::TryGetMediaProtocol(875704422));
}

TEST(AppleNativeFrameHelperTest, MapsTimesBetweenMicrosecondsAndThePlatform) {
    // The platform time uses a time scale of 1000000, so the microsecond count is carried over
    // unchanged and nothing is rounded in this direction.
    const auto time = AppleNativeFrameHelper::ToPlatformTime(std::chrono::microseconds(2000000));
    EXPECT_TRUE(time.valid);
    EXPECT_EQ(time.value, 2000000);
    EXPECT_EQ(time.timescale, 1000000);
    // The result is value * 1000000 / timescale, cut toward zero: 1/30 s gives 33333, and -1/3 s
    // gives -333333 where rounding down would give -333334. An invalid time or a zero time scale
    // gives 0, so there is no division by zero.
    const struct {
        const char* name;
        native::Time time;
        int64_t microseconds;
    } cases[] = {
        {"one second in microseconds", native::MakeTime(1000000, 1000000), 1000000},
        {"a thirtieth of a second", native::MakeTime(1, 30), 33333},
        {"negative, toward zero", native::MakeTime(-1, 3), -333333},
        {"another time scale", native::MakeTime(9000, 90000), 100000},
        {"invalid", native::kTimeInvalid, 0},
        {"no time scale", native::MakeTime(5, 0), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppleNativeFrameHelper::ToPayloadTime(c.time).count(), c.microseconds) << c.name;
    }
}

// Builds a payload that carries only a description and times, with no media data, which is enough
// because allocation takes just the shape, format and timing from it. The fixed times, 2 s and
// 33333 microseconds, are the ones checked on the sample buffer below.
std::shared_ptr<const pipeline::Payload> RawPayload(pipeline::MediaProtocol protocol,
                                                    pipeline::video::Dimensions display,
                                                    pipeline::video::Dimensions storage) {
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = display;
    info.storageDimensions = storage;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithTimeStamp(std::chrono::microseconds(2000000))
        .WithDuration(std::chrono::microseconds(33333))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

TEST(AppleNativeFrameHelperTest, AllocatesSampleBuffersShapedAndTimedLikeThePayload) {
    std::shared_ptr<native::SampleBuffer> sample;
    // The display size becomes the pixel buffer's size, and the storage rows beyond it become
    // extended pixels at the bottom: 736 - 720 = 16.
    ASSERT_TRUE(AppleNativeFrameHelper::TryAllocateSampleBufferFromPayload(
        RawPayload(pipeline::MediaProtocol::kNv12, {1280, 720}, {1280, 736}), &sample));
    ASSERT_TRUE(sample);
    const auto* pixelBuffer = sample->GetImageBuffer();
    ASSERT_NE(pixelBuffer, nullptr);
    EXPECT_EQ(pixelBuffer->GetPixelFormatType(), native::kPixelFormatNv12VideoRange);
    EXPECT_EQ(pixelBuffer->GetWidth(), 1280u);
    EXPECT_EQ(pixelBuffer->GetHeight(), 720u);
    // Starts at 9 so that the expected zeros can only come from the call.
    size_t extended[4] = {9, 9, 9, 9};
    pixelBuffer->GetExtendedPixels(&extended[0], &extended[1], &extended[2], &extended[3]);
    EXPECT_EQ(std::vector<size_t>(extended, extended + 4), (std::vector<size_t>{0, 0, 0, 16}));
    ASSERT_NE(sample->GetFormatDescription(), nullptr);
    EXPECT_EQ(sample->GetFormatDescription()->GetPixelFormat(), native::kPixelFormatNv12VideoRange);
    native::SampleTimingInfo timing;
    ASSERT_EQ(sample->GetSampleTimingInfo(0, &timing), native::kNoError);
    EXPECT_EQ(timing.presentationTimeStamp.value, 2000000);
    EXPECT_EQ(timing.presentationTimeStamp.timescale, 1000000);
    EXPECT_EQ(timing.duration.value, 33333);
    EXPECT_EQ(timing.duration.timescale, 1000000);
    // The payload gives a presentation time and a duration but no decode time, so that field has
    // to stay marked as invalid.
    EXPECT_FALSE(timing.decodeTimeStamp.valid);
    // The sample buffer holds the only reference to the pixel buffer made for it.
    const std::weak_ptr<native::PixelBuffer> made = sample->GetRetainedImageBuffer();
    sample.reset();
    EXPECT_TRUE(made.expired());

    // A caller's pixel buffer is shared, and survives the sample buffer.
    std::shared_ptr<native::PixelBuffer> own;
    ASSERT_EQ(native::PixelBuffer::Create(64, 64, native::kPixelFormat32Bgra, {}, &own), native::kNoError);
    ASSERT_TRUE(AppleNativeFrameHelper::TryAllocateSampleBufferFromPayloadWithExistingPixelBuffer(
        RawPayload(pipeline::MediaProtocol::kArgb, {64, 64}, {64, 64}), own, &sample));
    EXPECT_EQ(sample->GetImageBuffer(), own.get());
    // The sample buffer has to be released before the count is read, as it holds a second
    // reference while it lives.
    sample.reset();
    EXPECT_EQ(own.use_count(), 1);

    // ARGB and BGRA cross over; protocols without a pixel format make nothing.
    ASSERT_TRUE(AppleNativeFrameHelper::TryAllocateSampleBufferFromPayload(
        RawPayload(pipeline::MediaProtocol::kBgra, {8, 8}, {8, 8}), &sample));
    EXPECT_EQ(sample->GetImageBuffer()->GetPixelFormatType(), native::kPixelFormat32Argb);
    for (const auto protocol :
         {pipeline::MediaProtocol::kYuy2, pipeline::MediaProtocol::kRgba, pipeline::MediaProtocol::kNv21,
          pipeline::MediaProtocol::kYv12, pipeline::MediaProtocol::kAbgr, pipeline::MediaProtocol::kV210}) {
        // Made fresh in each pass, so the null check after the refusal can't be affected by an
        // earlier protocol.
        std::shared_ptr<native::SampleBuffer> none;
        EXPECT_FALSE(
            AppleNativeFrameHelper::TryAllocateSampleBufferFromPayload(RawPayload(protocol, {8, 8}, {8, 8}), &none));
        EXPECT_FALSE(none);
    }
}

TEST(AppleNativeFrameHelperTest, FailedPlatformCallsThrowTheirCallText) {
    // Starts with the bracket that closes the quoted call text. The number is the value of
    // kPixelBufferError, the status injected in each case below.
    const std::string error = "]. Error: The operation couldn\u2019t be completed. (OSStatus error -6660.)";
    // The faults are listed in the order in which allocation makes the calls. The quoted texts
    // include argument names and spacing, so changing how a call is written in the helper changes
    // the message and breaks the match.
    const struct {
        std::atomic<native::OsStatus>* fault;
        std::string text;
    } cases[] = {
        {&native::PlatformFaults::pixelBufferCreateStatus,
         "Unable to execute [CVPixelBufferCreate( kCFAllocatorDefault, "
         "static_cast<size_t>(videoInfo.GetDisplayDimensions().width), "
         "static_cast<size_t>(videoInfo.GetDisplayDimensions().height), pixelBufferPixelFormat, (__bridge "
         "CFDictionaryRef)pixelBufferAttributes, &pixelBuffer)" +
             error},
        {&native::PlatformFaults::formatDescriptionCreateStatus,
         "Unable to execute [CMVideoFormatDescriptionCreateForImageBuffer(nullptr, existingPixelBuffer, "
         "&formatDescription)" +
             error},
        {&native::PlatformFaults::sampleBufferCreateStatus,
         "Unable to execute [CMSampleBufferCreateForImageBuffer( nullptr, existingPixelBuffer, true, nullptr, nullptr, "
         "formatDescription, &sampleTimeinfo, outSampleBuffer)" +
             error},
    };
    for (const auto& c : cases) {
        // Clears the fault of the previous case. A pixel buffer failure left in place would stop
        // allocation at the first call, and the later two would not be reached.
        native::PlatformFaults::Reset();
        *c.fault = native::kPixelBufferError;
        std::shared_ptr<native::SampleBuffer> sample;
        try {
            AppleNativeFrameHelper::TryAllocateSampleBufferFromPayload(
                RawPayload(pipeline::MediaProtocol::kI420, {16, 16}, {16, 16}), &sample);
            // Records the failure without leaving the function, so the remaining cases still run
            // and the final reset is reached.
            ADD_FAILURE() << "no exception for " << c.text;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.text), std::string::npos) << exception.what();
        }
        // The output must stay null after a throw, whichever of the three calls failed.
        EXPECT_FALSE(sample);
    }
    // The fault values are static and outlive this test, so the last one has to be cleared here.
    native::PlatformFaults::Reset();
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
