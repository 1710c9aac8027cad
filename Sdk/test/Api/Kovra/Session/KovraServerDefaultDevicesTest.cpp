/*
 * Publishes the default camera from one session, renders it in a second session and checks the
 * pictures that reach the display layer. The test waits for the layer's displayed count to rise,
 * reads the latest picture, and takes from it the camera frame number and a luma PSNR against the
 * camera's picture of that number. Readings are collected while the stream runs and judged after
 * both ends are told to stop, so one poor picture does not cut the run short. Waits go through the
 * main queue pump, because the test itself occupies the thread meanwhile.
 */
#include "MediaSessionFixture.h"

#include "Media/Platform/Apple/NativeFrameImage.h"
#include "MediaTest/StandInPictures.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

// Sessions with the devices an application gets by default: the platform's camera and display.
class KovraServerDefaultDevicesTest : public MediaSessionFixture {
protected:
    void SetUp() override {
        MediaSessionFixture::SetUp();
        // Removed after the base set-up, so that no value left by it or by the environment is
        // still there when the test starts its sessions.
        unsetenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE");
    }
};

constexpr size_t kPicturesRead = 40;
// In decibels. For samples from 0 to 255, 30 dB is a mean squared error of about 65, or roughly 8
// levels per sample.
constexpr double kKovraServerDefaultDevicesMinimumPsnr = 30;

// The default camera published by one session shows on the default display device of another: every
// picture the display layer is given is a camera frame, by the number the camera burnt into it, in order and
// close to the camera's picture of that number.
TEST_F(KovraServerDefaultDevicesTest, TheDefaultCameraOfOneSessionShowsOnTheDefaultDisplayOfAnother) {
    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    std::string publishingId;
    const auto publishing = StartedMediaSession(&publishingId);
    std::string subscribingId;
    const auto subscribing = StartedMediaSession(&subscribingId);
    tavrin::kovra::UserMediaOptions camera;
    camera.audio.enabled = false;
    camera.video.enabled = true;
    const auto capture = Capture(publishing, camera);
    ASSERT_TRUE(capture);
    const auto publisher = PublishCapture(publishing, publishingId, capture);
    ASSERT_TRUE(publisher);
    const auto stream = SubscribeTo(subscribing, subscribingId, publisher->GetStreamId());
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetVideoTracks().size(), 1U);

    tavrin::kovra::RendererOptions options;
    // Only the audio device is replaced; the video device keeps its default, which is what is
    // being tested.
    options.useNullAudioDevice = true;
    auto renderer = stream->CreateRenderer(options);
    ASSERT_TRUE(renderer);
    std::atomic<const void*> surface{nullptr};
    // Registered before Start, so a surface reported during the start is not missed. The atomic
    // lets the callback store from another thread while the test polls.
    renderer->SetRenderSurfaceReadyCallback(
        [&surface](const std::shared_ptr<tavrin::kovra::Renderer>&, const void* shown) { surface = shown; });
    ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return surface.load() != nullptr; })) << "no render surface reported";

    // Each new picture the layer is given, read as an application reads the layer's sample.
    std::vector<uint32_t> numbers;
    std::vector<double> psnrs;
    size_t width = 0;
    size_t height = 0;
    size_t seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (numbers.size() < kPicturesRead && std::chrono::steady_clock::now() < deadline) {
        // The result is ignored on purpose: a second without a new picture just leads back to the
        // loop's 30-second deadline.
        PumpMainQueueUntil([&] { return tavrin::test::StandInPictures::DisplayedCount(surface) > seen; },
                           std::chrono::seconds(1));
        const size_t shown = tavrin::test::StandInPictures::DisplayedCount(surface);
        if (shown == seen) {
            continue;
        }
        // The count may jump by more than one, say from 5 to 8. That yields a single reading, of
        // the latest picture, and the ones between are skipped.
        seen = shown;
        media::platform::apple::NativeFrameImage image;
        ASSERT_TRUE(tavrin::test::StandInPictures::TryReadLastDisplayed(surface, &image));
        width = image.width;
        height = image.height;
        const uint32_t number = tavrin::test::StandInPictures::ReadCameraFrameNumber(image);
        numbers.push_back(number);
        psnrs.push_back(tavrin::test::StandInPictures::CameraLumaPsnr(image, number));
    }
    const size_t displayed = tavrin::test::StandInPictures::DisplayedCount(surface);
    renderer->Stop();
    publisher->Stop("done");
    EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));

    // Fatal, because front(), back() and the mean below need at least one reading.
    ASSERT_EQ(numbers.size(), kPicturesRead) << displayed << " pictures displayed";
    double lowest = INFINITY;
    double sum = 0;
    for (size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0) {
            // Strictly greater rather than one more, since skipped pictures leave gaps; a repeated
            // or reordered frame fails.
            EXPECT_GT(numbers[index], numbers[index - 1]) << "picture " << index;
        }
        EXPECT_GE(psnrs[index], kKovraServerDefaultDevicesMinimumPsnr)
            << "picture " << index << ", camera frame " << numbers[index];
        lowest = std::min(lowest, psnrs[index]);
        sum += psnrs[index];
    }
    std::cout << "default devices: " << displayed << " pictures of " << width << "x" << height
              << " displayed, camera frames " << numbers.front() << " to " << numbers.back() << ", luma PSNR mean "
              << sum / static_cast<double>(psnrs.size()) << " dB, lowest " << lowest << " dB" << std::endl;
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
