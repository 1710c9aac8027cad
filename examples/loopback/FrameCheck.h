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

class Y4mWriter;

// Checks the video frames a renderer hands to its frame-ready callback against the synthetic camera's
// pictures, which it regenerates: the first frame is found by its picture, each later one among the
// pictures after the last frame matched, and a frame matches when its PSNR against its picture is 30 dB
// or more. Source frame n was captured at T0 + n * duration, which dates each matched frame.
class FrameCheck {
public:
    using Image = media::platform::apple::NativeFrameImage;

    static constexpr double kMatchingPsnr = 30;

    // `wake`, if given, is called on the renderer's thread whenever a batch of frames waits for Process.
    explicit FrameCheck(std::function<void()> wake = {});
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
    // What the callbacks hand over: a rendered frame with the time it arrived, on the steady clock; a captured
    // frame (only the first ones with a time stamp are kept).
    void Queue(Image image, int64_t arrivalMicroseconds);
    void AddCaptured(Image image);
    // Matches the queued frames; on the thread that reads the figures.
    void Process();
    // The same at the end of the run, when fewer frames than usual may give the frame duration.
    void Finish();
    // Writes every frame compared with its picture, in order, to the writer from now on (none: no more).
    // The writer before is closed: false, with the reason in *error, when that failed.
    bool Record(std::unique_ptr<Y4mWriter> writer, std::string* error);
    // The writer, or null; once it failed, the reason is in RecordingError and nothing more is written.
    Y4mWriter* GetRecording() const { return recording_.get(); }
    const std::string& GetRecordingError() const { return recordingError_; }

    size_t Received() const { return received_ + first_.size(); }
    size_t Matched() const { return matched_; }
    // Over the frames compared with their pictures (all but those out of order); 0 before the first.
    double MeanPsnr() const { return compared_ == 0 ? 0 : psnrSum_ / static_cast<double>(compared_); }
    // Of the last frame compared; 0 before the first.
    double LastPsnr() const { return lastPsnr_; }
    // The longest time without a frame: between two frames, from `sinceMicroseconds` (the start of the
    // watch) to the first and from the last to `untilMicroseconds`, on the steady clock; the whole span
    // without a frame.
    int64_t LongestGapMicroseconds(int64_t sinceMicroseconds, int64_t untilMicroseconds) const;
    // From a matched frame's capture to its arrival at the callback, in milliseconds, at the percentile;
    // 0 without a captured frame or a matched one.
    double CaptureToRenderMilliseconds(size_t percent) const;

private:
    struct Arrival {
        Image image;
        // On the steady clock, which the captured frames' time stamps also read.
        int64_t microseconds;
    };

    // Takes the frame duration from the captured frames (or else the kept ones) and the first frame's number
    // from its picture, then matches the kept frames; keeps them when their time stamps do not advance.
    void Anchor();
    void Match(const Arrival& arrival);
    // For each image (all of the first one's size), the number of the source picture, among the first ones,
    // that it resembles most, each picture made once; restarts the pictures.
    std::vector<size_t> FindPictures(const std::vector<const Image*>& images);
    // The picture of source frame n, which is not below the pictures dropped since the last restart; the
    // pictures from there to n stay until dropped.
    const std::string& Picture(size_t n);
    // Forgets the pictures below n.
    void DropPicturesBelow(size_t n);
    void Restart(size_t width, size_t height);

    const std::function<void()> wake_;
    std::mutex mutex_;
    std::deque<Arrival> queued_;
    // The first frame captured and the time stamps of the first ones, kept under the mutex.
    std::unique_ptr<Image> captured_;
    std::vector<int64_t> capturedTimes_;

    // Frames kept until the frame duration is known from the steps between their time stamps.
    std::vector<Arrival> first_;
    // Arrival times of the first and latest frames read, and the longest step between two.
    bool hasArrival_ = false;
    int64_t firstArrival_ = 0;
    int64_t lastArrival_ = 0;
    int64_t longestStep_ = 0;
    std::unique_ptr<Y4mWriter> recording_;
    std::string recordingError_;
    // The capture time of source frame 0, once the first captured frame is placed; and the latencies.
    bool hasCaptureBase_ = false;
    double captureBase_ = 0;
    std::vector<double> latencies_;
    double duration_ = 0;
    size_t firstNumber_ = 0;
    size_t width_ = 0;
    size_t height_ = 0;
    std::unique_ptr<media::video::StrobeVideoPayloadProvider> strobe_;
    // The pictures from number firstUpcoming_ on that were made and are still needed.
    std::deque<std::string> upcoming_;
    size_t firstUpcoming_ = 0;
    size_t lastMatched_ = 0;
    bool hasMatched_ = false;
    // The presentation time of the last frame matched, when it had one.
    bool lastMatchedHasTime_ = false;
    int64_t lastMatchedMicroseconds_ = 0;

    size_t received_ = 0;
    size_t compared_ = 0;
    size_t matched_ = 0;
    double psnrSum_ = 0;
    double lastPsnr_ = 0;
};

}  // namespace examples
}  // namespace tavrin
