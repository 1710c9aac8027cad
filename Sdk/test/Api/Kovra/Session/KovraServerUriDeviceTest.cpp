/*
 * Publishes a generated MP4 file through the URI capture devices and compares what a second
 * session renders with ffmpeg's own decoding of that file. Set-up makes the file and its raw
 * decoded frames, then names the file in the source options before the base fixture starts. The
 * test collects I420 pictures in the frame-ready callback, stops the renderer, and only then
 * searches the reference for the closest file frame to each picture. Frames may be skipped on the
 * way, but the matches have to move forward through the file.
 */
#include "MediaSessionFixture.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Media/MediaUri.h"
#include "Media/Platform/Apple/NativeFrameImage.h"
#include "Media/UriMediaSourceCommandLineOptions.h"
#include "Media/UriMediaSourceOptionsProvider.h"
#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

constexpr size_t kWidth = 320;
constexpr size_t kHeight = 240;
// I420 holds a full-size luma plane and two chroma planes of a quarter size each: 320 * 240 =
// 76800, times 3 / 2 = 115200 bytes.
constexpr size_t kFrameSize = kWidth * kHeight * 3 / 2;
constexpr size_t kFramesToRender = 30;
// In dB, and applied to each picture on its own, not to the mean.
constexpr double kMinimumPsnr = 30;

// Of a received I420 picture against a decoded one (planes one after the other); 0 when sizes differ.
double Psnr(const uint8_t* source, const media::platform::apple::NativeFrameImage& image) {
    double squares = 0;
    size_t offset = 0;
    for (const auto& plane : image.planes) {
        // The source is a bare pointer to one frame of kFrameSize bytes, so a plane that would run
        // past it is rejected before any byte is read.
        if (offset + plane.bytes.size() > kFrameSize) {
            return 0;
        }
        for (size_t index = 0; index < plane.bytes.size(); ++index) {
            const double difference =
                static_cast<double>(source[offset + index]) - static_cast<double>(plane.bytes[index]);
            squares += difference * difference;
        }
        offset += plane.bytes.size();
    }
    // Planes that add up to less than a frame are a size mismatch too.
    if (offset != kFrameSize) {
        return 0;
    }
    // Identical pictures would divide by zero, hence the infinity. Otherwise a mean squared error
    // of 65 gives 10 * log10(65025 / 65), about 30 dB, which is just at the minimum.
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(offset) / squares);
}

// The URI devices read the file named in the URI source options ("source-uri"), which the context's
// source builders take when the context is made.
class KovraServerUriDeviceTest : public MediaSessionFixture {
protected:
    void SetUp() override {
        const std::string folder = ::testing::TempDir();
        file_ = folder + "uri-device.mp4";
        const std::string raw = folder + "uri-device.yuv";
        const environment::ProcessUtilities processes;
        // 10 s at 15 frames/s makes the 150 frames the test expects, with a key frame at least
        // every 15 frames, that is every second.
        processes.RunAndReadOutput({{"ffmpeg", "-hide_banner", "-loglevel", "error",
                                     "-f",     "lavfi",        "-i",        "testsrc=size=320x240:rate=15",
                                     "-f",     "lavfi",        "-i",        "sine=frequency=440:sample_rate=48000",
                                     "-c:v",   "libx264",      "-g",        "15",
                                     "-c:a",   "aac",          "-t",        "10",
                                     "-y",     file_}});
        // The reference is decoded from the encoded file, not taken from the test pattern, so the
        // loss of the first encoding is in both sides of the comparison and does not lower the
        // PSNR.
        processes.RunAndReadOutput({{"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", file_, "-f", "rawvideo",
                                     "-pix_fmt", "yuv420p", "-y", raw}});
        std::ifstream decoded(raw, std::ios::binary);
        // If the raw file cannot be opened the vector stays empty, and the size check at the start
        // of the test reports it.
        reference_.assign(std::istreambuf_iterator<char>(decoded), std::istreambuf_iterator<char>());
        // Read with the program options when the process makes its first context, which sets them for the
        // builders; a later context takes them as they are set here.
        setenv("TAVRIN_SOURCE_URI", ("file://" + file_).c_str(), 1);
        auto options = std::make_shared<media::UriMediaSourceCommandLineOptions::Options>();
        media::MediaUri::TryCreateMediaUri("file://" + file_, &options->uri);
        media::UriMediaSourceOptionsProvider::Set(options);
        // Comes last, so that the file and both forms of the option are in place before the base
        // fixture or the test can make a context.
        MediaSessionFixture::SetUp();
    }
    void TearDown() override {
        // The reverse of the set-up: the base fixture is taken down while the source options still
        // stand, and then they are cleared so that later tests in the process do not inherit the
        // file.
        MediaSessionFixture::TearDown();
        unsetenv("TAVRIN_SOURCE_URI");
        media::UriMediaSourceOptionsProvider::Set(nullptr);
    }

    std::string file_;
    std::vector<uint8_t> reference_;
};

// A file published through the URI devices by one session renders in another: each frame the subscriber
// hands out is, by PSNR, one of the file's frames as ffmpeg decodes it, in order.
TEST_F(KovraServerUriDeviceTest, AFilePublishedThroughTheUriDevicesRendersAsFfmpegDecodesIt) {
    const auto& reference = reference_;
    // Besides catching a failed ffmpeg run, this makes the reference a whole number of frames,
    // which the indexing by n * kFrameSize below relies on.
    ASSERT_EQ(reference.size(), 150 * kFrameSize);

    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    std::string publishingId;
    const auto publishing = StartedMediaSession(&publishingId);
    std::string subscribingId;
    const auto subscribing = StartedMediaSession(&subscribingId);
    // Both tracks of the URI: its decoder writes both, so both are read.
    tavrin::kovra::UserMediaOptions devices;
    devices.audio.enabled = true;
    devices.video.enabled = true;
    devices.audio.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
        tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Uri#uriAudio")};
    devices.video.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
        tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Uri#uriVideo")};
    const auto capture = Capture(publishing, devices);
    ASSERT_TRUE(capture);
    const auto publisher = PublishCapture(publishing, publishingId, capture);
    ASSERT_TRUE(publisher);
    const auto stream = SubscribeTo(subscribing, subscribingId, publisher->GetStreamId());
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetVideoTracks().size(), 1U);

    tavrin::kovra::RendererOptions rendering;
    // The audio track is subscribed to as well, but nothing is played on a real device.
    rendering.useNullAudioDevice = true;
    auto renderer = stream->CreateRenderer(rendering);
    ASSERT_TRUE(renderer);
    // The display device asks for its surface; the frames are read from the frame-ready callback.
    renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
    struct Frames {
        std::mutex mutex;
        std::vector<media::platform::apple::NativeFrameImage> images;
    };
    // The callback holds its own reference, so the storage stays valid even if a failed assertion
    // leaves the test while the renderer can still call back.
    const auto frames = std::make_shared<Frames>();
    renderer->SetFrameReadyCallback(
        stream->GetVideoTracks().front(), [frames](const tavrin::kovra::FrameNotification& notification) {
            notification.Read(tavrin::kovra::MediaFormat::I420, [&frames](media::NativeFrame* frame) {
                media::platform::apple::NativeFrameImage image;
                std::lock_guard<std::mutex> lock(frames->mutex);
                // The count is tested first, so once 30 pictures are kept later frames are not
                // read at all.
                if (frames->images.size() < kFramesToRender &&
                    media::platform::apple::NativeFrameImage::TryRead(frame, &image)) {
                    frames->images.push_back(std::move(image));
                }
            });
        });
    ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    const auto count = [&frames] {
        std::lock_guard<std::mutex> lock(frames->mutex);
        return frames->images.size();
    };
    // Running out of time is a failure but does not end the test: the pictures that did arrive are
    // still compared.
    EXPECT_TRUE(PumpMainQueueUntil([&] { return count() >= kFramesToRender; }, std::chrono::seconds(30)))
        << count() << " frames rendered";
    renderer->Stop();
    std::vector<media::platform::apple::NativeFrameImage> images;
    {
        // Copied under the lock, so the long comparison below works on a list no late callback can
        // change.
        std::lock_guard<std::mutex> lock(frames->mutex);
        images = frames->images;
    }
    // Also keeps the mean at the end from dividing by zero.
    ASSERT_FALSE(images.empty());

    size_t previous = 0;
    double sum = 0;
    for (size_t index = 0; index < images.size(); ++index) {
        ASSERT_EQ(images[index].width, kWidth);
        ASSERT_EQ(images[index].height, kHeight);
        size_t best = 0;
        // Below any value Psnr returns, so even a 0 for mismatched sizes replaces it.
        double bestPsnr = -1;
        // The search includes the previous match on purpose. If file frame 12 is rendered twice,
        // the second picture matches 12 again and fails the order check below, as 12 > 12 is
        // false; starting at 13 would hide the repeat behind a poorer match. It runs to the end of
        // the file, so a gap of any length is accepted.
        for (size_t n = index == 0 ? 0 : previous; n < reference.size() / kFrameSize; ++n) {
            const double psnr = Psnr(reference.data() + n * kFrameSize, images[index]);
            if (psnr > bestPsnr) {
                bestPsnr = psnr;
                best = n;
            }
        }
        EXPECT_GE(bestPsnr, kMinimumPsnr) << "frame " << index;
        // The first picture is exempt because it has no predecessor and may itself be file frame
        // 0.
        EXPECT_TRUE(index == 0 || best > previous) << "frame " << index << " is file frame " << best;
        previous = best;
        // One exact match would make the whole mean infinite, so it counts as 99 dB.
        sum += std::isinf(bestPsnr) ? 99 : bestPsnr;
    }
    std::cout << images.size() << " frames rendered from the file, PSNR mean " << sum / images.size() << " dB\n";

    // The receiving side goes first, renderer and then stream, and the publication it draws on
    // last.
    renderer.reset();
    stream->Stop("done");
    publisher->Stop("done");
    EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
