#pragma once

#include "Media/Platform/Apple/NativeFrameImage.h"
#include "Sdk/Kovra/FrameNotification.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
class StrobeVideoPayloadProvider;
}  // namespace video
}  // namespace media

namespace examples {

// Checks the video frames a renderer hands to its frame-ready callback against the synthetic camera's
// pictures, which it regenerates: source frame n carries the time stamp T0 + n * duration, so each
// frame's number follows from its presentation time, counted from the first frame (found by its
// picture), and the frame matches when its PSNR against that picture is 30 dB or more.
class FrameCheck {
public:
    static constexpr double kMatchingPsnr = 30;

    FrameCheck();
    ~FrameCheck();
    FrameCheck(const FrameCheck&) = delete;
    FrameCheck& operator=(const FrameCheck&) = delete;

    // Reads each frame as I420 and queues it with the time it arrived; called on the renderer's thread. The
    // callback holds the check weakly.
    static std::function<void(const kovra::FrameNotification&)> Callback(const std::shared_ptr<FrameCheck>& check);
    // Keeps the first frame the camera captured and the time stamps of the first ones: they give the frame
    // duration, which the frames rendered give only while none is missing, and the capture time of every
    // source frame. For the frame-ready callback of the published stream.
    static std::function<void(const kovra::FrameNotification&)> CaptureCallback(
        const std::shared_ptr<FrameCheck>& check);
    // Matches the queued frames; on the thread that reads the figures.
    void Process();
    // The same at the end of the run, when fewer frames than usual may give the frame duration.
    void Finish();

    size_t Received() const { return received_ + first_.size(); }
    size_t Matched() const { return matched_; }
    // Over the frames compared with their pictures (all but those out of order); 0 before the first.
    double MeanPsnr() const { return compared_ == 0 ? 0 : psnrSum_ / static_cast<double>(compared_); }
    // From a matched frame's capture to its arrival at the callback, in milliseconds, at the percentile;
    // 0 without a captured frame or a matched one.
    double CaptureToRenderMilliseconds(size_t percent) const;

private:
    using Image = media::platform::apple::NativeFrameImage;
    struct Arrival {
        Image image;
        // On the steady clock, which the captured frames' time stamps also read.
        int64_t microseconds;
    };

    // Takes the frame duration from the captured frames (or else the kept ones) and the first frame's number
    // from its picture, then matches the kept frames; keeps them when their time stamps do not advance.
    void Anchor();
    void Match(const Arrival& arrival);
    // The number of the source picture, among the first ones, that the image resembles most; restarts the
    // pictures.
    size_t FindPicture(const Image& image);
    // The picture of source frame n, which is never below the last one asked for since the last restart.
    const std::string& Picture(size_t n);
    void Restart(size_t width, size_t height);

    std::mutex mutex_;
    std::deque<Arrival> queued_;
    // The first frame captured and the time stamps of the first ones, kept under the mutex.
    std::unique_ptr<Image> captured_;
    std::vector<int64_t> capturedTimes_;

    // Frames kept until the frame duration is known from the steps between their time stamps.
    std::vector<Arrival> first_;
    // The capture time of source frame 0, once the first captured frame is placed; and the latencies.
    bool hasCaptureBase_ = false;
    double captureBase_ = 0;
    std::vector<double> latencies_;
    double duration_ = 0;
    int64_t firstTime_ = 0;
    size_t firstNumber_ = 0;
    size_t width_ = 0;
    size_t height_ = 0;
    std::unique_ptr<media::video::StrobeVideoPayloadProvider> strobe_;
    size_t nextPicture_ = 0;
    // The last picture made, and its number.
    std::string picture_;
    size_t pictureNumber_ = 0;
    bool hasPicture_ = false;

    size_t received_ = 0;
    size_t compared_ = 0;
    size_t matched_ = 0;
    double psnrSum_ = 0;
};

}  // namespace examples
}  // namespace tavrin
