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

    // Reads each frame as I420 and queues it; called on the renderer's thread. The callback holds the
    // check weakly.
    static std::function<void(const kovra::FrameNotification&)> Callback(const std::shared_ptr<FrameCheck>& check);
    // Matches the queued frames; on the thread that reads the figures.
    void Process();
    // The same at the end of the run, when fewer frames than usual may give the frame duration.
    void Finish();

    size_t Received() const { return received_ + first_.size(); }
    size_t Matched() const { return matched_; }
    // Over the frames compared with their pictures (all but those out of order); 0 before the first.
    double MeanPsnr() const { return compared_ == 0 ? 0 : psnrSum_ / static_cast<double>(compared_); }

private:
    using Image = media::platform::apple::NativeFrameImage;

    // Takes the frame duration from the kept frames and the first frame's number from its picture, then
    // matches the kept frames; keeps them when their time stamps do not advance.
    void Anchor();
    void Match(const Image& image);
    // The picture of source frame n, which is never below the last one asked for since the last restart.
    const std::string& Picture(size_t n);
    void Restart(size_t width, size_t height);

    std::mutex mutex_;
    std::deque<Image> queued_;

    // Frames kept until the frame duration is known from the steps between their time stamps.
    std::vector<Image> first_;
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
