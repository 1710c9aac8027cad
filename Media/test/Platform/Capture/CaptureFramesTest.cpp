/*
 * Follows synthetic camera frames from their memory layout to their delivery. Each generated frame
 * carries its number in the luma plane, and the session test reads that number back in the
 * delegate to prove order and completeness. The delegate runs on a dispatch queue, so the test
 * drains that queue before it looks at what was collected. The arithmetic of the media times is
 * checked on its own at the end.
 */
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceInput.h"
#include "Platform/Capture/CaptureSession.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/DispatchQueue.h"
#include "Platform/Capture/PixelBuffer.h"
#include "Platform/Capture/PixelFormatType.h"
#include "Platform/Capture/SyntheticFrameGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {
namespace {

TEST(CaptureFramesTest, PlaneLayoutsFollowThePixelFormatWithPaddedRows) {
    struct Case {
        uint32_t format;
        size_t planeCount;
        std::vector<size_t> bytesPerPixel;
    };
    // The packed formats report zero planes, yet their pixels are still reached as plane 0, so the
    // bytes-per-pixel list, not the plane count, drives the inner loop.
    for (const auto& c : {Case{PixelFormatType::k420YpCbCr8Planar, 3, {1, 1, 1}},
                          Case{PixelFormatType::k420YpCbCr8BiPlanarVideoRange, 2, {1, 2}},
                          Case{PixelFormatType::k420YpCbCr8BiPlanarFullRange, 2, {1, 2}},
                          Case{PixelFormatType::k422YpCbCr8, 0, {2}}, Case{PixelFormatType::k32BGRA, 0, {4}}}) {
        // Odd sizes show the rounding: the chroma planes of 101x51 are 51x26, rounded up so that
        // the last column and row keep their colour.
        PixelBuffer pixels(c.format, 101, 51, 64);
        EXPECT_EQ(pixels.GetPlaneCount(), c.planeCount) << c.format;
        for (size_t i = 0; i < c.bytesPerPixel.size(); ++i) {
            const auto& plane = pixels.GetPlane(i);
            const size_t width = i == 0 ? 101 : 51;
            EXPECT_EQ(plane.width, width);
            EXPECT_EQ(plane.height, i == 0 ? 51u : 26u);
            EXPECT_EQ(plane.bytesPerRow % 64, 0u);
            // A lower bound only, since the stride is padded to a multiple of 64. BGRA needs 101 *
            // 4 = 404 bytes, so 448 is the smallest stride that passes.
            EXPECT_GE(plane.bytesPerRow, width * c.bytesPerPixel[i]);
            EXPECT_EQ(plane.bytes.size(), plane.bytesPerRow * plane.height);
        }
    }
}

TEST(CaptureFramesTest, TheFrameNumberBurntIntoLumaReadsBackAndThePatternMoves) {
    // The last two values set the top bit and all 32 bits, so a lost or sign-extended bit would
    // show. As a time value the last must be 4294967295, not -1.
    for (uint32_t number : {0u, 1u, 29u, 0x80000001u, 0xFFFFFFFFu}) {
        const auto frame =
            SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8BiPlanarVideoRange, 320, 240, number, 30);
        const auto& luma = frame.imageBuffer->GetPlane(0);
        EXPECT_EQ(SyntheticFrameGenerator::ReadFrameNumber(luma.bytes.data(), luma.bytesPerRow, 320), number);
        EXPECT_EQ(frame.presentationTime.value, static_cast<int64_t>(number));
        EXPECT_EQ(frame.presentationTime.timescale, 30);
        EXPECT_EQ(frame.duration.Seconds(), 1.0 / 30);
    }
    const auto first = SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 64, 64, 0, 30);
    const auto second = SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 64, 64, 1, 30);
    const auto& a = first.imageBuffer->GetPlane(0);
    const auto& b = second.imageBuffer->GetPlane(0);
    // The pattern brightens by 4 from one frame to the next. The cast takes the difference modulo
    // 256, so a step from 254 to 2 also counts as 4.
    EXPECT_EQ(static_cast<uint8_t>(b.bytes[40 * b.bytesPerRow + 10] - a.bytes[40 * a.bytesPerRow + 10]), 4);
    EXPECT_EQ(first.imageBuffer->GetPlane(1).bytes[0], 128);
}

TEST(CaptureFramesTest, ARunningSessionDeliversFramesInOrderOnTheDelegateQueue) {
    auto camera = std::make_shared<CaptureDevice>(
        "cam", "Camera", CaptureDevicePosition::Back,
        std::vector<uint32_t>{PixelFormatType::k420YpCbCr8Planar, PixelFormatType::k32BGRA});
    CaptureSession session;
    auto queue = std::make_shared<DispatchQueue>("capture.test");
    auto output = std::make_shared<CaptureVideoDataOutput>();
    // Both variables are written on the queue without a lock; the test reads them only after the
    // final Sync.
    std::vector<uint32_t> numbers;
    bool onQueue = true;
    output->SetSampleBufferDelegate(
        [&](const SampleBuffer& sample) {
            // Accumulates with &=, so a single call on another thread leaves the flag false for
            // good.
            onQueue &= queue->RunningInThisThread();
            const auto& luma = sample.imageBuffer->GetPlane(0);
            // The width given here must match the 640 passed to CaptureFrame.
            numbers.push_back(SyntheticFrameGenerator::ReadFrameNumber(luma.bytes.data(), luma.bytesPerRow, 640));
        },
        queue);
    session.AddInput(CaptureDeviceInput::Create(camera, nullptr));
    session.AddOutput(output);
    EXPECT_EQ(output->GetAvailablePixelFormats(), camera->GetAvailablePixelFormats());

    session.StartRunning();
    // The refused capture uses up no frame number: the first delivered frame is still 0.
    EXPECT_FALSE(session.CaptureFrame(640, 480, 30));  // no format chosen yet
    output->SetPixelFormat(PixelFormatType::k420YpCbCr8Planar);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(session.CaptureFrame(640, 480, 30));
    }
    session.StopRunning();
    EXPECT_FALSE(session.CaptureFrame(640, 480, 30));
    // The queue is serial, so this empty block runs after the five deliveries and Sync returns
    // once they are done.
    queue->Sync([] {});
    EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(onQueue);
}

TEST(CaptureFramesTest, MediaTimeSubtractsAcrossTimescales) {
    EXPECT_EQ(MediaTime::Make(3, 30).Subtract(MediaTime::Make(1, 30)).Seconds(), 2.0 / 30);
    // 1/30 s is 3000 ticks of 1/90000 s, and 6006 - 3000 leaves 3006.
    EXPECT_DOUBLE_EQ(MediaTime::Make(6006, 90000).Subtract(MediaTime::Make(1, 30)).Seconds(), 3006.0 / 90000);
    // An invalid operand makes the result invalid, and a timescale of zero gives an invalid time
    // from the start.
    EXPECT_FALSE(MediaTime::Make(1, 30).Subtract(MediaTime::Invalid()).valid);
    EXPECT_FALSE(MediaTime::Make(1, 0).valid);
    EXPECT_TRUE(MediaTime::Zero().IsZero());
}

}  // namespace
}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
