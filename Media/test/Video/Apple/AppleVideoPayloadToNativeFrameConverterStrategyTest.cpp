/*
 * Runs video payloads through the conversion into native sample buffers and, in the last test,
 * back into payloads. The fixture fills payloads with a computed byte pattern, gives them to one
 * converter and reads rows back out of the resulting pixel buffer, so layout, mirroring and
 * failures can be checked byte by byte. The conversion is reached in two ways: one call hands a
 * sample buffer to the caller, the other passes a frame holder to a callback before it returns.
 * Injected platform faults and the throttling of debug assertions are static state, which the
 * fixture sets before a test and restores after it.
 */
#include "Media/Video/Apple/AppleNativeFrameToVideoPayloadConverterStrategy.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/SampleBuffer.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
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

namespace native = ::tavrin::media::platform::apple;
using pipeline::MediaProtocol;
using Dimensions = pipeline::video::Dimensions;

class AppleVideoPayloadToNativeFrameConverterStrategyTest : public ::testing::Test {
protected:
    void SetUp() override {
        native::PlatformFaults::Reset();
        // Throttling could hold back a repeated report, and the test of refused payloads compares
        // exact numbers of reports.
        system::TavrinDebugAssert::throttleLogging = false;
    }
    // Runs after a failed ASSERT too, so an injected fault cannot reach the next test. The test of
    // lock failures depends on this, as it ends with the unlock fault still set.
    void TearDown() override {
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = true;
    }

    // Byte i of the image is i times 7 plus 3, so that every row differs.
    static std::string Image(size_t size) {
        std::string image(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The cast keeps the low eight bits, so the pattern repeats after 256 bytes. With rows
            // of 1000 bytes, a row starts 7000 mod 256 = 88 further on than the one before: row 0
            // starts with 3, row 599 with 235 and row 607 with 171, which tells apart the luma
            // rows that the copy test reads.
            image[i] = static_cast<char>(i * 7 + 3);
        }
        return image;
    }

    // The image in one buffer, or cut into two when fragmented.
    std::shared_ptr<const pipeline::Payload> Payload(MediaProtocol protocol, Dimensions display, Dimensions storage,
                                                     const std::string& image, bool fragmented = false) const {
        std::shared_ptr<const memory::IBuffer> data;
        if (fragmented) {
            // For the 912000 bytes of the copy test the cut falls at byte 456000, the start of
            // luma row 456, so the rows read there come from both parts.
            const size_t half = image.size() / 2;
            std::vector<std::shared_ptr<const memory::IBuffer>> parts;
            for (const auto& part : {image.substr(0, half), image.substr(half)}) {
                auto buffer = bufferFactory_->CreateBuffer(part.size(), part.size());
                std::memcpy(buffer->GetDirectPointer()->GetPointer(), part.data(), part.size());
                parts.push_back(buffer);
            }
            data = bufferFactory_->CreateBuffer(parts);
        } else {
            auto buffer = bufferFactory_->CreateBuffer(image.size(), image.size());
            std::memcpy(buffer->GetDirectPointer()->GetPointer(), image.data(), image.size());
            data = buffer;
        }
        // Storage, not display, sets how long the image must be: 1000 by 608 in NV12 takes 608000
        // + 304000 bytes even when only 600 rows are visible.
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = display;
        info.storageDimensions = storage;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaData(data)
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithTimeStamp(std::chrono::microseconds(2000000))
            .WithDuration(std::chrono::microseconds(33333))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // Row `row` of a plane of the pixel buffer, `bytes` long.
    static std::string Row(native::PixelBuffer& pixelBuffer, size_t plane, size_t row, size_t bytes) {
        // The row is copied into a string before the lock is given up, because the base address
        // may only be used while it is held. The row index is not checked against the visible
        // height, which lets a test read storage rows below the picture.
        pixelBuffer.LockBaseAddress(native::kPixelBufferLockReadOnly);
        const uint8_t* base =
            pixelBuffer.IsPlanar() ? pixelBuffer.GetBaseAddressOfPlane(plane) : pixelBuffer.GetBaseAddress();
        const size_t stride =
            pixelBuffer.IsPlanar() ? pixelBuffer.GetBytesPerRowOfPlane(plane) : pixelBuffer.GetBytesPerRow();
        std::string out(reinterpret_cast<const char*>(base + row * stride), bytes);
        pixelBuffer.UnlockBaseAddress(native::kPixelBufferLockReadOnly);
        return out;
    }

    // Members are initialised in the order of their declaration, so these three must stay above
    // converter_, which is constructed from them.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    AppleVideoPayloadToNativeFrameConverterStrategy converter_{bufferFactory_, payloadFactory_, logger_};
};

// The storage area is copied row by row into the pixel buffer's wider rows, plainly or mirrored.
TEST_F(AppleVideoPayloadToNativeFrameConverterStrategyTest, CopiesTheStorageAreaIntoThePixelBufferRows) {
    // With 608 storage rows and 600 displayed ones, luma row 599 is the last visible and row 607
    // the last stored. Chroma has half as many rows, 304, still 1000 bytes long because they hold
    // 500 two-byte pairs.
    constexpr size_t kWidth = 1000;
    const std::string image = Image(kWidth * 608 + kWidth * 304);
    for (const bool mirror : {false, true}) {
        for (const bool fragmented : {false, true}) {
            SCOPED_TRACE(std::string(mirror ? "mirrored" : "plain") + (fragmented ? ", fragmented" : ""));
            std::shared_ptr<native::SampleBuffer> sample;
            ASSERT_TRUE(converter_.TryConvertToCmSampleBuffer(
                Payload(MediaProtocol::kNv12, {kWidth, 600}, {kWidth, 608}, image, fragmented), mirror, &sample));
            auto& pixelBuffer = *sample->GetImageBuffer();
            EXPECT_EQ(pixelBuffer.GetWidth(), kWidth);
            EXPECT_EQ(pixelBuffer.GetHeight(), 600u);
            // The wider destination stride is what makes copying by rows necessary: one block copy
            // would shift the rows after the first.
            EXPECT_GT(pixelBuffer.GetBytesPerRowOfPlane(0), kWidth);
            for (const size_t row : {size_t{0}, size_t{599}, size_t{607}}) {
                std::string expected = image.substr(row * kWidth, kWidth);
                if (mirror) {
                    expected.assign(expected.rbegin(), expected.rend());
                }
                EXPECT_EQ(Row(pixelBuffer, 0, row, kWidth), expected) << "luma row " << row;
            }
            for (const size_t row : {size_t{0}, size_t{303}}) {
                std::string expected = image.substr(kWidth * 608 + row * kWidth, kWidth);
                if (mirror) {
                    std::string pairs;
                    // Reversing single bytes would swap the two chroma samples within a pair, so
                    // whole pairs are taken from the end: a b c d becomes c d a b. The bound stops
                    // the unsigned index before it could wrap below zero.
                    for (size_t i = expected.size(); i >= 2; i -= 2) {
                        pairs += expected.substr(i - 2, 2);
                    }
                    expected = pairs;
                }
                EXPECT_EQ(Row(pixelBuffer, 1, row, kWidth), expected) << "chroma row " << row;
            }
        }
    }
}

TEST_F(AppleVideoPayloadToNativeFrameConverterStrategyTest, PackedFramesCrossOverAndCannotBeMirrored) {
    // A row is 16 * 4 = 64 bytes, and the four rows start with 3, 195, 131 and 67, so a row taken
    // from the wrong place would show. The BGRA bytes arrive unchanged in a buffer typed as
    // 32ARGB.
    const std::string image = Image(16 * 4 * 4);
    std::shared_ptr<native::SampleBuffer> sample;
    ASSERT_TRUE(
        converter_.TryConvertToCmSampleBuffer(Payload(MediaProtocol::kBgra, {16, 4}, {16, 4}, image), false, &sample));
    EXPECT_EQ(sample->GetImageBuffer()->GetPixelFormatType(), native::kPixelFormat32Argb);
    EXPECT_EQ(Row(*sample->GetImageBuffer(), 0, 3, 64), image.substr(3 * 64, 64));

    std::shared_ptr<native::SampleBuffer> mirrored;
    try {
        converter_.TryConvertToCmSampleBuffer(Payload(MediaProtocol::kBgra, {16, 4}, {16, 4}, image), true, &mirrored);
        // FAIL() records the failure and returns from the test; it does not end up in the handler
        // below.
        FAIL() << "no exception";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("Don't know how to mirror planes with pixel size [4]"),
                  std::string::npos);
    }
    EXPECT_FALSE(mirrored);
}

TEST_F(AppleVideoPayloadToNativeFrameConverterStrategyTest, HandsTheFrameToTheCallbackInTheFormatAskedFor) {
    const std::string image = Image(64 * 48 * 3 / 2);
    const auto payload = Payload(MediaProtocol::kNv12, {64, 48}, {64, 48}, image);
    for (const auto& c : {std::make_pair(MediaProtocol::kI420, native::kPixelFormatI420),
                          std::make_pair(MediaProtocol::kNv12, native::kPixelFormatNv12VideoRange)}) {
        std::shared_ptr<native::SampleBuffer> kept;
        int calls = 0;
        // One NV12 payload serves both passes, and the second argument decides the pixel format.
        // Retain takes shared ownership, which lets the frame be examined after the call has
        // returned.
        EXPECT_TRUE(converter_.TryConvertToNativeFrame(payload, c.first, [&](const NativeFrameHolder& holder) {
            ++calls;
            kept = native::NativeFrameBridge::Retain(holder);
        }));
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->GetImageBuffer()->GetPixelFormatType(), c.second);
        // The converter let its reference go: the callback's is the only one.
        EXPECT_EQ(kept.use_count(), 1);
    }
}

TEST_F(AppleVideoPayloadToNativeFrameConverterStrategyTest, RefusesWhatItCannotCopyAndReleasesTheSampleBuffer) {
    // The size of `checks` is also the exact number of reports expected, and each text has to
    // occur once.
    struct Case {
        const char* name;
        std::shared_ptr<const pipeline::Payload> payload;
        bool existingNv12;
        std::vector<std::string> checks;
    };
    // The full sizes follow from 16 by 16 pixels: 512 bytes at two per pixel for YUY2, 384 at one
    // and a half for I420 and NV12, 1024 at four for ARGB. The images of 100 bytes fall short of
    // theirs.
    const Case cases[] = {
        {"no pixel format",
         Payload(MediaProtocol::kYuy2, {16, 16}, {16, 16}, Image(512)),
         false,
         {"Unable to create an empty sample buffer from payload ["}},
        {"planes differ",
         Payload(MediaProtocol::kI420, {16, 16}, {16, 16}, Image(384)),
         true,
         {"Pixel Buffer has [2] planes, incoming payload has [3]", "Unable to copy planar payload ["}},
        {"short planar payload",
         Payload(MediaProtocol::kNv12, {16, 16}, {16, 16}, Image(100)),
         false,
         {"Payload data of [100] bytes is shorter than its image of [384] bytes", "Unable to copy planar payload ["}},
        {"short packed payload",
         Payload(MediaProtocol::kArgb, {16, 16}, {16, 16}, Image(100)),
         false,
         {"Payload data of [100] bytes is shorter than its image of [1024] bytes", "Unable to copy payload ["}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::ExpectedDebugAssertions checks;
        std::shared_ptr<native::PixelBuffer> existing;
        // Only a buffer supplied by the caller brings the plane counts into conflict, two for NV12
        // against three for I420. In the other cases `existing` stays null.
        if (c.existingNv12) {
            ASSERT_EQ(native::PixelBuffer::Create(16, 16, native::kPixelFormatNv12VideoRange, {}, &existing),
                      native::kNoError);
        }
        std::shared_ptr<native::SampleBuffer> sample;
        EXPECT_FALSE(converter_.TryConvertToCmSampleBuffer(c.payload, existing, false, &sample));
        EXPECT_FALSE(sample);
        EXPECT_EQ(checks.Count(), c.checks.size());
        for (const auto& text : c.checks) {
            EXPECT_EQ(checks.CountContaining(text), 1u) << text;
        }
        if (existing) {
            // Only the caller holds its pixel buffer, which is left unlocked.
            EXPECT_EQ(existing.use_count(), 1);
            // Unlocking a buffer that is not locked is an error, so this status shows that the
            // failed copy has already given up its lock.
            EXPECT_EQ(existing->UnlockBaseAddress(0), native::kPixelBufferError);
        }
        // This form is given no pixel buffer, so the plane mismatch cannot be set up through it.
        // The reports were counted above, before this second conversion could add its own.
        if (!c.existingNv12) {
            bool called = false;
            EXPECT_FALSE(
                converter_.TryConvertToNativeFrame(c.payload, [&](const NativeFrameHolder&) { called = true; }));
            EXPECT_FALSE(called);
        }
    }
}

TEST_F(AppleVideoPayloadToNativeFrameConverterStrategyTest, LockFailuresThrowAndUnlockFailuresAreOnlyLogged) {
    const auto payload = Payload(MediaProtocol::kNv12, {16, 16}, {16, 16}, Image(384));
    native::PlatformFaults::pixelBufferLockStatus = native::kPixelBufferError;
    std::shared_ptr<native::SampleBuffer> sample;
    try {
        converter_.TryConvertToCmSampleBuffer(payload, false, &sample);
        FAIL() << "no exception";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what())
                      .find("Unable to execute [CVPixelBufferLockBaseAddress(pixelBuffer, kReadWrite)]. Error: The "
                            "operation couldn\u2019t be completed. (OSStatus error -6660.)"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(sample);
    // Without this reset the next conversion would throw at the lock again and never reach the
    // unlock.
    native::PlatformFaults::Reset();

    native::PlatformFaults::pixelBufferUnlockStatus = native::kPixelBufferError;
    tavrin::test::CapturingLogSink sink;
    EXPECT_TRUE(converter_.TryConvertToCmSampleBuffer(payload, false, &sample));
    EXPECT_TRUE(sink.Contains("Unable to execute [CVPixelBufferUnlockBaseAddress(pixelBuffer, kReadWrite)]. Error: "));
}

// Every format comes back from the native frame as the payload it was, through both converters.
TEST_F(AppleVideoPayloadToNativeFrameConverterStrategyTest, RoundTripsEveryFormatThroughBothConverters) {
    // The clock is set to 5000000 and not to the payload's 2000000, so a time stamp taken from the
    // clock would fail the comparison below.
    const auto timeProvider = std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    const AppleNativeFrameToVideoPayloadConverterStrategy back(bufferFactory_, payloadFactory_, timeProvider);
    // The odd width of 33 rounds chroma up to 17 samples a row: I420 has 594 + 2 * 153 = 900
    // bytes, and NV12 with rows of 34 bytes has 594 + 306 = 900 as well. The sizes count 18
    // storage rows, although 16 are displayed.
    const struct {
        MediaProtocol protocol;
        size_t size;
    } cases[] = {
        {MediaProtocol::kI420, 33 * 18 + 2 * 17 * 9}, {MediaProtocol::kNv12, 33 * 18 + 34 * 9},
        {MediaProtocol::kUyvy, 33 * 18 * 2},          {MediaProtocol::kBgra, 33 * 18 * 4},
        {MediaProtocol::kArgb, 33 * 18 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        const std::string image = Image(c.size);
        const auto payload = Payload(c.protocol, {33, 16}, {33, 18}, image);
        std::shared_ptr<const pipeline::Payload> result;
        // Both callbacks run before their calls return, so the way back is taken while the holder
        // is in use, and `result` is set by the time it is read.
        EXPECT_TRUE(converter_.TryConvertToNativeFrame(payload, [&](const NativeFrameHolder& holder) {
            EXPECT_TRUE(back.TryConvertToPayload(
                holder, [&](const std::shared_ptr<const pipeline::Payload>& converted) { result = converted; }));
        }));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->GetMediaProtocol(), c.protocol);
        EXPECT_EQ(result->GetTimeStamp(), payload->GetTimeStamp());
        EXPECT_EQ(result->GetDuration(), payload->GetDuration());
        EXPECT_EQ(result->GetPayloadInfo().GetVideoInfo().displayDimensions, (Dimensions{33, 16}));
        EXPECT_EQ(result->GetPayloadInfo().GetVideoInfo().storageDimensions, (Dimensions{33, 18}));
        const auto& data = result->GetMediaData();
        // An equal size shows that no row padding of the pixel buffer has slipped into the
        // payload. It must hold before c.size bytes are read below.
        ASSERT_EQ(data->GetSize(), c.size);
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data->GetDirectPointer()->GetPointer()), c.size) ==
                    image);
    }
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
