#include "FrameCheck.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProvider.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <algorithm>
#include <cmath>

namespace tavrin {
namespace examples {

namespace {

constexpr uint32_t kI420PixelFormat = 0x79343230;  // 'y420'
// Frames whose time stamps give the frame duration.
constexpr size_t kFramesForDuration = 8;
// The pictures among which the first frame is looked for.
constexpr size_t kSearchedPictures = 300;

// Of an I420 picture (planes one after the other, no padding) against an image of the same size; 0 when
// their sizes differ.
double Psnr(const std::string& picture, const media::platform::apple::NativeFrameImage& image) {
    double squares = 0;
    size_t offset = 0;
    for (const auto& plane : image.planes) {
        if (offset + plane.bytes.size() > picture.size()) {
            return 0;
        }
        for (size_t index = 0; index < plane.bytes.size(); ++index) {
            const double difference = static_cast<double>(static_cast<uint8_t>(picture[offset + index])) -
                                      static_cast<double>(plane.bytes[index]);
            squares += difference * difference;
        }
        offset += plane.bytes.size();
    }
    if (offset == 0 || offset != picture.size()) {
        return 0;
    }
    // Identical pictures count as 100 dB.
    return squares == 0 ? 100 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(offset) / squares);
}

}  // namespace

FrameCheck::FrameCheck() = default;
FrameCheck::~FrameCheck() = default;

std::function<void(const kovra::FrameNotification&)> FrameCheck::Callback(const std::shared_ptr<FrameCheck>& check) {
    const std::weak_ptr<FrameCheck> weakCheck = check;
    return [weakCheck](const kovra::FrameNotification& notification) {
        const auto self = weakCheck.lock();
        if (!self) {
            return;
        }
        notification.Read(kovra::MediaFormat::I420, [&self](media::NativeFrame* frame) {
            Image image;
            if (Image::TryRead(frame, &image)) {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->queued_.push_back(std::move(image));
            }
        });
    };
}

void FrameCheck::Process() {
    std::deque<Image> images;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        images.swap(queued_);
    }
    for (auto& image : images) {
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
    if (duration_ <= 0 && first_.size() >= 2) {
        Anchor();
    }
}

void FrameCheck::Anchor() {
    std::vector<int64_t> steps;
    for (size_t index = 1; index < first_.size(); ++index) {
        steps.push_back(first_[index].presentationTimeMicroseconds - first_[index - 1].presentationTimeMicroseconds);
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    if (steps[steps.size() / 2] <= 0) {
        return;
    }
    duration_ = static_cast<double>(steps[steps.size() / 2]);
    // The first frame's number: that of the picture it resembles most.
    const Image& anchor = first_.front();
    Restart(anchor.width, anchor.height);
    double best = -1;
    for (size_t n = 0; n < kSearchedPictures; ++n) {
        const double psnr = Psnr(Picture(n), anchor);
        if (psnr > best) {
            best = psnr;
            firstNumber_ = n;
        }
    }
    firstTime_ = anchor.presentationTimeMicroseconds;
    Restart(anchor.width, anchor.height);
    std::vector<Image> kept;
    kept.swap(first_);
    for (const auto& image : kept) {
        Match(image);
    }
}

void FrameCheck::Match(const Image& image) {
    ++received_;
    if (image.pixelFormat != kI420PixelFormat || image.width != width_ || image.height != height_) {
        return;
    }
    const long long step =
        std::llround(static_cast<double>(image.presentationTimeMicroseconds - firstTime_) / duration_);
    const size_t n = firstNumber_ + static_cast<size_t>(std::max(step, 0LL));
    if (step < 0 || (hasPicture_ && n < pictureNumber_)) {
        // Before the first frame, or out of order.
        return;
    }
    const double psnr = Psnr(Picture(n), image);
    ++compared_;
    psnrSum_ += psnr;
    if (psnr >= kMatchingPsnr) {
        ++matched_;
    }
}

const std::string& FrameCheck::Picture(size_t n) {
    while (!hasPicture_ || pictureNumber_ < n) {
        picture_ = memory::BufferUtilities::BufferToString(strobe_->GetNextFrame()->GetMediaData());
        pictureNumber_ = nextPicture_++;
        hasPicture_ = true;
    }
    return picture_;
}

void FrameCheck::Restart(size_t width, size_t height) {
    width_ = width;
    height_ = height;
    // The frame rate given to the provider sets only its time stamps, not its pictures.
    strobe_ = std::make_unique<media::video::StrobeVideoPayloadProvider>(
        pipeline::video::Dimensions{static_cast<int32_t>(width), static_cast<int32_t>(height)},
        pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(15)),
        pipeline::PayloadIdentifier(1), std::make_shared<media::video::DrawingPrimitiveFactory>(),
        std::make_shared<pipeline::PayloadFactory>(), std::make_shared<memory::BufferFactory>(),
        std::make_shared<environment::TimeProvider>());
    nextPicture_ = 0;
    hasPicture_ = false;
}

}  // namespace examples
}  // namespace tavrin
