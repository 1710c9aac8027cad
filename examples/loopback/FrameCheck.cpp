/*
 * Checks rendered frames against the strobe pictures they should show, generated anew here. The
 * callbacks queue frames and wake the owner, whose Process takes them over. The first frames are
 * held until Anchor has found the frame duration and the first picture's number; from then on
 * Match assigns each frame a picture and derives quality and latency. The mutex guards only the
 * queue and the captured frame and times, so Process, Finish, Record and the getters must not run
 * at the same time.
 */
#include "FrameCheck.h"

#include "Y4mWriter.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProvider.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <libyuv/compare.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavrin {
namespace examples {

namespace {

constexpr uint32_t kI420PixelFormat = 0x79343230;  // 'y420'
// Frames whose time stamps give the frame duration.
constexpr size_t kFramesForDuration = 8;
// A third of a second at 15 frames/s: the reader is woken once per batch, not once per frame.
constexpr size_t kFramesPerWake = 5;
// The pictures among which the first frame is looked for.
constexpr size_t kSearchedPictures = 300;
// Source frames a publisher may leave out between two frames it sends, as its encoder falls behind on a
// loaded machine: 1 s.
constexpr size_t kFramesSkipped = 15;

// Of an I420 picture (planes one after the other, no padding) against an image of the same size; 0 when
// their sizes differ.
double Psnr(const std::string& picture, const media::platform::apple::NativeFrameImage& image) {
    // Summed over all planes, then set against the byte count: a mean squared error of 1 gives 10
    // * log10(65025), about 48.1 dB.
    uint64_t squares = 0;
    size_t offset = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture.data());
    for (const auto& plane : image.planes) {
        // Checked before the comparison reads the plane, so an image larger than the picture never
        // reads past its end. A smaller one is caught after the loop.
        if (offset + plane.bytes.size() > picture.size()) {
            return 0;
        }
        squares +=
            libyuv::ComputeSumSquareError(bytes + offset, plane.bytes.data(), static_cast<int>(plane.bytes.size()));
        offset += plane.bytes.size();
    }
    if (offset == 0 || offset != picture.size()) {
        return 0;
    }
    // Identical pictures count as 100 dB.
    return squares == 0 ? 100
                        : 10 * std::log10(255.0 * 255.0 * static_cast<double>(offset) / static_cast<double>(squares));
}

// Arrivals are stamped with this clock, so the bounds given to LongestGapMicroseconds must come
// from it too.
int64_t SteadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

FrameCheck::FrameCheck(std::function<void()> wake) : wake_(std::move(wake)) {}
FrameCheck::~FrameCheck() = default;

std::function<void(const kovra::FrameNotification&)> FrameCheck::Callback(const std::shared_ptr<FrameCheck>& check) {
    const std::weak_ptr<FrameCheck> weakCheck = check;
    return [weakCheck](const kovra::FrameNotification& notification) {
        // Taken before the frame is read, so that conversion and copying do not count as latency.
        const int64_t now = SteadyMicroseconds();
        const auto self = weakCheck.lock();
        if (!self) {
            return;
        }
        notification.Read(kovra::MediaFormat::I420, [&self, now](media::NativeFrame* frame) {
            Image image;
            if (Image::TryRead(frame, &image)) {
                self->Queue(std::move(image), now);
            }
        });
    };
}

std::function<void(const kovra::FrameNotification&)> FrameCheck::CaptureCallback(
    const std::shared_ptr<FrameCheck>& check) {
    const std::weak_ptr<FrameCheck> weakCheck = check;
    return [weakCheck](const kovra::FrameNotification& notification) {
        const auto self = weakCheck.lock();
        if (!self) {
            return;
        }
        {
            // Spares the conversion once enough times are collected. The lock is released before
            // the read, so AddCaptured has to check the limit again.
            std::lock_guard<std::mutex> lock(self->mutex_);
            if (self->capturedTimes_.size() >= kFramesForDuration) {
                return;
            }
        }
        notification.Read(kovra::MediaFormat::I420, [&self](media::NativeFrame* frame) {
            Image image;
            if (Image::TryRead(frame, &image)) {
                self->AddCaptured(std::move(image));
            }
        });
    };
}

void FrameCheck::Queue(Image image, int64_t arrivalMicroseconds) {
    bool batchWaits = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(Arrival{std::move(image), arrivalMicroseconds});
        batchWaits = queued_.size() >= kFramesPerWake;
    }
    // Called with the mutex released, so the wake function may itself lead to Process without a
    // deadlock. Until the queue is emptied, each frame from the fifth on wakes again; a smaller
    // rest waits for the next Process or for Finish.
    if (batchWaits && wake_) {
        wake_();
    }
}

void FrameCheck::AddCaptured(Image image) {
    if (!image.hasPresentationTime) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (capturedTimes_.size() >= kFramesForDuration) {
        return;
    }
    capturedTimes_.push_back(image.presentationTimeMicroseconds);
    // Only the first picture is kept, to be placed among the source pictures by Anchor. The later
    // frames give just their time stamps.
    if (capturedTimes_.size() == 1) {
        captured_ = std::make_unique<Image>(std::move(image));
    }
}

double FrameCheck::CaptureToRenderMilliseconds(size_t percent) const {
    if (latencies_.empty()) {
        return 0;
    }
    std::vector<double> sorted = latencies_;
    std::sort(sorted.begin(), sorted.end());
    // With 20 values, 50 picks index 10 and 95 picks index 19. 100 would give index 20, which the
    // minimum brings back to the last one.
    return sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)];
}

void FrameCheck::Process() {
    std::deque<Arrival> images;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Takes the whole queue in one step, so the slow comparisons run without blocking the
        // thread that delivers frames.
        images.swap(queued_);
    }
    for (auto& image : images) {
        if (hasArrival_) {
            longestStep_ = std::max(longestStep_, image.microseconds - lastArrival_);
        } else {
            firstArrival_ = image.microseconds;
            hasArrival_ = true;
        }
        lastArrival_ = image.microseconds;
        // A positive duration marks the anchoring as done. Until then frames collect in first_,
        // and from the eighth on each new one makes another attempt.
        if (duration_ > 0) {
            Match(image);
            continue;
        }
        first_.push_back(std::move(image));
        if (first_.size() >= kFramesForDuration) {
            Anchor();
        }
    }
}

void FrameCheck::Finish() {
    Process();
    // A stream too short for the usual eight frames is anchored with what there is; two frames are
    // the least that give a step.
    if (duration_ <= 0 && first_.size() >= 2) {
        Anchor();
    }
}

bool FrameCheck::Record(std::unique_ptr<Y4mWriter> writer, std::string* error) {
    // The old recording is closed before its writer is replaced. The new writer takes over even
    // when closing failed, and a null writer simply ends the recording.
    const bool closed = recording_ == nullptr || recording_->TryClose(error);
    recording_ = std::move(writer);
    recordingError_.clear();
    return closed;
}

int64_t FrameCheck::LongestGapMicroseconds(int64_t sinceMicroseconds, int64_t untilMicroseconds) const {
    if (!hasArrival_) {
        return std::max<int64_t>(0, untilMicroseconds - sinceMicroseconds);
    }
    // The time before the first and after the last frame counts as well. With bounds of 0 and 10 s
    // and arrivals at 1, 3 and 4 s, the candidates are 2, 1 and 6 s, so the gap is 6 s.
    return std::max({longestStep_, firstArrival_ - sinceMicroseconds, untilMicroseconds - lastArrival_});
}

void FrameCheck::Anchor() {
    std::vector<int64_t> times;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        times = capturedTimes_;
    }
    // The source's own times are preferred; the presentation times of the received frames stand in
    // when fewer than two were captured.
    if (times.size() < 2) {
        times.clear();
        for (const auto& arrival : first_) {
            times.push_back(arrival.image.presentationTimeMicroseconds);
        }
    }
    std::vector<int64_t> steps;
    for (size_t index = 1; index < times.size(); ++index) {
        steps.push_back(times[index] - times[index - 1]);
    }
    // The median keeps a left-out frame from distorting the duration: six steps of 66,667 and one
    // of 133,333 still give 66,667.
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    // Leaves duration_ at zero and both first_ and captured_ in place, so a later frame can try
    // again.
    if (steps[steps.size() / 2] <= 0) {
        return;
    }
    duration_ = static_cast<double>(steps[steps.size() / 2]);
    // The first frame's number: that of the picture it resembles most. The first frame captured, placed in
    // the same pass, gives the capture time of source frame 0.
    const Image& anchor = first_.front().image;
    std::unique_ptr<Image> captured;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        captured.swap(captured_);
    }
    std::vector<const Image*> searched{&anchor};
    // Both images are compared with the same generated pictures, which have the anchor's size, so
    // a captured frame of another size cannot join.
    if (captured && captured->width == anchor.width && captured->height == anchor.height) {
        searched.push_back(captured.get());
    }
    const std::vector<size_t> found = FindPictures(searched);
    firstNumber_ = found[0];
    // A frame captured at 5,000,000 that resembles picture 3, with a duration of 66,667, puts
    // source frame 0 at 4,799,999.
    if (found.size() > 1) {
        captureBase_ =
            static_cast<double>(captured->presentationTimeMicroseconds) - static_cast<double>(found[1]) * duration_;
        hasCaptureBase_ = true;
    }
    // The search has run the provider far ahead, and pictures come only in ascending order, so
    // matching needs a new start from picture 0.
    Restart(anchor.width, anchor.height);
    std::vector<Arrival> kept;
    kept.swap(first_);
    for (const auto& image : kept) {
        Match(image);
    }
}

// All images must have the size of the first. Each picture is generated once, compared with every
// image and dropped, so one pass serves them all with a single picture in memory. Equal values
// keep the lower number.
std::vector<size_t> FrameCheck::FindPictures(const std::vector<const Image*>& images) {
    Restart(images.front()->width, images.front()->height);
    std::vector<size_t> found(images.size(), 0);
    std::vector<double> best(images.size(), -1);
    for (size_t n = 0; n < kSearchedPictures; ++n) {
        const std::string& picture = Picture(n);
        for (size_t index = 0; index < images.size(); ++index) {
            const double psnr = Psnr(picture, *images[index]);
            if (psnr > best[index]) {
                best[index] = psnr;
                found[index] = n;
            }
        }
        DropPicturesBelow(n + 1);
    }
    return found;
}

void FrameCheck::Match(const Arrival& arrival) {
    const Image& image = arrival.image;
    ++received_;
    if (image.pixelFormat != kI420PixelFormat || image.width != width_ || image.height != height_) {
        return;
    }
    // The first frame is the anchor's picture; each later one is the picture among the next ones after the
    // last frame matched that it resembles most: the playout delay, and with it the offset between capture
    // and presentation times, may change while the stream plays.
    const size_t next = hasMatched_ ? lastMatched_ + 1 : firstNumber_;
    const size_t candidates = hasMatched_ ? kFramesSkipped + 1 : 1;
    // Matched numbers only rise, so older pictures are no longer needed. After a frame without a
    // match the candidates stay in place for the next one.
    DropPicturesBelow(next);
    size_t n = next;
    double psnr = -1;
    // The time stamps' step from the last frame matched names the picture to look at first, beside its two
    // neighbours; the rest of the candidates are compared only when none of them matches (a playout change, a
    // time stamp out of step).
    size_t nearFirst = next;
    size_t nearEnd = next;
    if (hasMatched_ && lastMatchedHasTime_ && image.hasPresentationTime) {
        // Example: last match 40, a step of 133,334 and a duration of 66,667 give 2 steps, so
        // picture 42 is predicted and 41 to 43 are compared first.
        const double steps =
            static_cast<double>(image.presentationTimeMicroseconds - lastMatchedMicroseconds_) / duration_;
        // Within these limits the rounded step lies between 1 and 16, which keeps the prediction
        // among the candidates. Otherwise the near range stays empty, psnr stays at -1 and all
        // candidates are compared.
        if (steps > 0.5 && steps < static_cast<double>(candidates) + 0.5) {
            const size_t predicted = lastMatched_ + static_cast<size_t>(std::llround(steps));
            nearFirst = std::max(next, predicted - 1);
            nearEnd = std::min(next + candidates, predicted + 2);
        }
    }
    const auto compare = [&](size_t first, size_t end) {
        for (size_t candidate = first; candidate < end; ++candidate) {
            const double value = Psnr(Picture(candidate), image);
            if (value > psnr) {
                psnr = value;
                n = candidate;
            }
        }
    };
    compare(nearFirst, nearEnd);
    // The two calls cover the candidates on either side of the near range, so none is compared
    // twice; the best value so far carries over.
    if (psnr < kMatchingPsnr) {
        compare(next, nearFirst);
        compare(nearEnd, next + candidates);
    }
    ++compared_;
    psnrSum_ += psnr;
    lastPsnr_ = psnr;
    // After the first error nothing more is written until Record sets a new writer and clears the
    // error. The fallback text below matters for that: an empty error would let writing go on.
    if (recording_ != nullptr && recordingError_.empty() &&
        !recording_->TryWrite(image, static_cast<int64_t>(std::llround(duration_)), &recordingError_) &&
        recordingError_.empty()) {
        recordingError_ = "the recording failed";
    }
    // Only a good match moves the reference for the next frame; a damaged frame still enters the
    // quality sum but cannot shift the numbering.
    if (psnr >= kMatchingPsnr) {
        ++matched_;
        lastMatched_ = n;
        hasMatched_ = true;
        lastMatchedHasTime_ = image.hasPresentationTime;
        lastMatchedMicroseconds_ = image.presentationTimeMicroseconds;
        // With the base at 4,799,999 and a duration of 66,667, picture 10 was captured at
        // 5,466,669; an arrival at 5,616,669 means 150 ms.
        if (hasCaptureBase_) {
            latencies_.push_back(
                (static_cast<double>(arrival.microseconds) - (captureBase_ + static_cast<double>(n) * duration_)) /
                1000);
        }
    }
}

// n must not lie below firstUpcoming_, or the index would wrap around. The reference holds until
// that picture is dropped or Restart clears the cache.
const std::string& FrameCheck::Picture(size_t n) {
    while (firstUpcoming_ + upcoming_.size() <= n) {
        upcoming_.push_back(memory::BufferUtilities::BufferToString(strobe_->GetNextFrame()->GetMediaData()));
    }
    return upcoming_[n - firstUpcoming_];
}

void FrameCheck::DropPicturesBelow(size_t n) {
    while (firstUpcoming_ < n) {
        if (upcoming_.empty()) {
            // Nothing is cached, but the provider must still step over the picture, or its next
            // one would no longer have the number firstUpcoming_.
            strobe_->GetNextFrame();
        } else {
            upcoming_.pop_front();
        }
        ++firstUpcoming_;
    }
}

void FrameCheck::Restart(size_t width, size_t height) {
    width_ = width;
    height_ = height;
    // The frame rate given to the provider sets only its time stamps, not its pictures.
    strobe_ = std::make_unique<media::video::StrobeVideoPayloadProvider>(
        pipeline::video::Dimensions{width, height},
        pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(15)),
        pipeline::PayloadIdentifier(1), std::make_shared<media::video::DrawingPrimitiveFactory>(),
        std::make_shared<pipeline::PayloadFactory>(), std::make_shared<memory::BufferFactory>(),
        std::make_shared<environment::TimeProvider>());
    // Cache and number go back together with the new provider, whose first picture is number 0;
    // old pictures may also have another size.
    upcoming_.clear();
    firstUpcoming_ = 0;
}

}  // namespace examples
}  // namespace tavrin
