#pragma once

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Media/Platform/Apple/NativeFrameImage.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProvider.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/PayloadFactory.h"
#include "Sdk/Kovra/FrameNotification.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// Pictures in I420: the three planes one after the other, rows without padding.
using I420Picture = std::string;

inline I420Picture PictureOf(const media::platform::apple::NativeFrameImage& image) {
    I420Picture picture;
    for (const auto& plane : image.planes) {
        picture.append(plane.bytes.begin(), plane.bytes.end());
    }
    return picture;
}

// Of the bytes [begin, end) of two pictures of one size; 0 when their sizes differ, infinite when equal.
inline double Psnr(const I420Picture& received, const I420Picture& source, size_t begin = 0,
                   size_t end = std::string::npos) {
    if (received.size() != source.size() || received.empty()) {
        return 0;
    }
    end = std::min(end, source.size());
    double squares = 0;
    for (size_t index = begin; index < end; ++index) {
        const double difference =
            static_cast<double>(static_cast<uint8_t>(received[index])) - static_cast<uint8_t>(source[index]);
        squares += difference * difference;
    }
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(end - begin) / squares);
}

// The synthetic camera's pictures regenerated: frame n is the strobe pattern's n-th picture at the size.
class StrobePictures {
public:
    StrobePictures(size_t width, size_t height) : dimensions_{width, height}, provider_(NewProvider()) {}

    // Frame n: one kept by the last search, or any after the frames made so far.
    const I420Picture& Frame(size_t n) {
        for (; next_ <= n; ++next_) {
            frames_.emplace(next_, memory::BufferUtilities::BufferToString(provider_->GetNextFrame()->GetMediaData()));
        }
        return frames_.at(n);
    }

    // The number, among the first `count`, of the picture closest to this one.
    size_t Find(const I420Picture& picture, size_t count) {
        size_t found = 0;
        double best = -1;
        for (size_t n = 0; n < count; ++n) {
            const double psnr = Psnr(picture, Frame(n));
            if (psnr > best) {
                best = psnr;
                found = n;
            }
        }
        return found;
    }

    // The number of the picture closest to this one, searched `count` frames at a time from the first on
    // until the closest so far reaches `enough` dB or `limit` frames are searched: a camera that other
    // streams share may have run for minutes before a later stream's first picture. At most `count`
    // frames stay in memory; every frame from the one found on can be asked for after.
    size_t FindFromStart(const I420Picture& picture, size_t count, size_t limit, double enough) {
        size_t found = 0;
        double best = -1;
        for (size_t n = 0; n < limit && (best < enough || n % count != 0); ++n) {
            const double psnr = Psnr(picture, Frame(n));
            if (psnr > best) {
                best = psnr;
                found = n;
            }
            frames_.erase(frames_.begin(), frames_.lower_bound(found));
            if (frames_.size() > count) {
                frames_.erase(std::prev(frames_.end()));
            }
        }
        if (frames_.size() != next_ - found) {
            provider_ = NewProvider();
            frames_.clear();
            for (next_ = 0; next_ < found; ++next_) {
                provider_->GetNextFrame();
            }
        }
        return found;
    }

private:
    std::unique_ptr<media::video::StrobeVideoPayloadProvider> NewProvider() const {
        return std::make_unique<media::video::StrobeVideoPayloadProvider>(
            dimensions_,
            pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(15)),
            pipeline::PayloadIdentifier(1), std::make_shared<media::video::DrawingPrimitiveFactory>(),
            std::make_shared<pipeline::PayloadFactory>(), std::make_shared<memory::BufferFactory>(),
            std::make_shared<environment::TimeProvider>());
    }

    const pipeline::video::Dimensions dimensions_;
    std::unique_ptr<media::video::StrobeVideoPayloadProvider> provider_;
    std::map<size_t, I420Picture> frames_;
    size_t next_ = 0;
};

// The numbered pictures python3-aiortc publishes (TestBackend/test/sfu_client.py): a luma pattern that
// moves with the frame number, the number itself as a row of black and white cells at the top, grey chroma.
class NumberedPictures {
public:
    static constexpr size_t kCell = 20;
    static constexpr int kBits = 12;

    NumberedPictures(size_t width, size_t height) : width_(width), height_(height) {}

    I420Picture Frame(uint32_t number) const {
        I420Picture picture(width_ * height_ * 3 / 2, static_cast<char>(128));
        for (size_t y = 0; y < height_; ++y) {
            for (size_t x = 0; x < width_; ++x) {
                auto value = static_cast<uint8_t>((x * 2 + y + number * 4) % 256);
                if ((y / 40 + x / 40 + number) % 2 == 0) {
                    value /= 2;
                }
                picture[y * width_ + x] = static_cast<char>(value);
            }
        }
        for (int bit = 0; bit < kBits; ++bit) {
            const bool set = ((number >> (kBits - 1 - bit)) & 1U) != 0;
            for (size_t y = 0; y < kCell; ++y) {
                for (size_t x = bit * kCell; x < (bit + 1) * kCell; ++x) {
                    picture[y * width_ + x] = static_cast<char>(set ? 255 : 0);
                }
            }
        }
        return picture;
    }

    // The number its cells spell, each read from its middle.
    uint32_t ReadNumber(const I420Picture& picture) const {
        uint32_t number = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            double sum = 0;
            size_t count = 0;
            for (size_t y = 4; y < kCell - 4; ++y) {
                for (size_t x = bit * kCell + 4; x < (bit + 1) * kCell - 4; ++x) {
                    sum += static_cast<uint8_t>(picture[y * width_ + x]);
                    ++count;
                }
            }
            number = (number << 1) | (sum / count > 128 ? 1U : 0U);
        }
        return number;
    }

    // Below the cells, which decide the number and would flatter the figure: the luma rows under them and
    // both chroma planes whole.
    double Psnr(const I420Picture& received, uint32_t number) const {
        return test::Psnr(received, Frame(number), kCell * width_);
    }

private:
    const size_t width_;
    const size_t height_;
};

// Keeps the first frames a frame-ready callback receives, read as I420. The callback shares what it fills,
// so it may outlive the recorder.
class PictureRecorder {
public:
    struct Picture {
        size_t width = 0;
        size_t height = 0;
        uint32_t pixelFormat = 0;
        int64_t presentationTimeMicroseconds = 0;
        I420Picture bytes;
    };

    explicit PictureRecorder(size_t kept) : state_(std::make_shared<State>(kept)) {}

    std::function<void(const tavrin::kovra::FrameNotification&)> Callback() const {
        return [state = state_](const tavrin::kovra::FrameNotification& notification) {
            notification.Read(tavrin::kovra::MediaFormat::I420, [&state](media::NativeFrame* frame) {
                media::platform::apple::NativeFrameImage image;
                std::lock_guard<std::mutex> lock(state->mutex);
                if (state->pictures.size() < state->kept &&
                    media::platform::apple::NativeFrameImage::TryRead(frame, &image)) {
                    state->pictures.push_back({image.width, image.height, image.pixelFormat,
                                               image.presentationTimeMicroseconds, PictureOf(image)});
                }
            });
        };
    }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->pictures.size();
    }

    std::vector<Picture> Pictures() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->pictures;
    }

private:
    struct State {
        explicit State(size_t keep) : kept(keep) {}
        const size_t kept;
        std::mutex mutex;
        std::vector<Picture> pictures;
    };
    const std::shared_ptr<State> state_;
};

// How many rendered pictures match the synthetic camera's own at 30 dB or more. The camera's pictures are
// followed in order from the one closest to the first rendered: a publisher may leave out frames while its
// encoder falls behind (up to 1 s of them between two rendered pictures).
inline size_t CountCameraPictures(const std::vector<PictureRecorder::Picture>& pictures) {
    constexpr size_t kFirstPictureSearch = 300;
    constexpr size_t kCameraFramesSearched = 15 * 60 * 10;
    constexpr size_t kFramesSkipped = 15;
    constexpr double kMinimumPsnr = 30;
    if (pictures.empty()) {
        return 0;
    }
    StrobePictures strobe(pictures.front().width, pictures.front().height);
    size_t matching = 0;
    size_t last =
        strobe.FindFromStart(pictures.front().bytes, kFirstPictureSearch, kCameraFramesSearched, kMinimumPsnr);
    for (size_t index = 0; index < pictures.size(); ++index) {
        size_t best = last;
        double bestPsnr = -1;
        for (size_t n = index == 0 ? last : last + 1; n <= last + 1 + kFramesSkipped; ++n) {
            const double psnr = Psnr(pictures[index].bytes, strobe.Frame(n));
            if (psnr > bestPsnr) {
                bestPsnr = psnr;
                best = n;
            }
        }
        last = best;
        matching += bestPsnr >= kMinimumPsnr ? 1 : 0;
    }
    return matching;
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
