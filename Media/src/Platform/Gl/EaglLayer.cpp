/*
 * Stores the picture that the GL side presents and hands out copies of it. The image and its size
 * change under one lock, so a reader never gets one picture with the dimensions of another.
 */
#include "Platform/Gl/EaglLayer.h"

namespace tavrin {
namespace media {
namespace platform {
namespace gl {

bool EaglLayer::IsOpaque() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return opaque_;
}

void EaglLayer::SetOpaque(bool opaque) {
    std::lock_guard<std::mutex> lock(mutex_);
    opaque_ = opaque;
}

void EaglLayer::GetDrawableSize(size_t* width, size_t* height) const {
    // Bounds and scale come from the base layer, so mutex_ is not taken here. A width of 100.3 at
    // scale 2 gives 200.6, which becomes 200.
    const auto bounds = GetBounds();
    const double scale = GetContentsScale();
    *width = static_cast<size_t>(bounds.width * scale);
    *height = static_cast<size_t>(bounds.height * scale);
}

void EaglLayer::SetPresentedImage(std::vector<uint8_t> rgba, size_t width, size_t height) {
    std::lock_guard<std::mutex> lock(mutex_);
    presented_ = std::move(rgba);
    presentedWidth_ = width;
    presentedHeight_ = height;
    ++presentedCount_;
}

std::vector<uint8_t> EaglLayer::GetPresentedImage(size_t* width, size_t* height) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *width = presentedWidth_;
    *height = presentedHeight_;
    return presented_;
}

size_t EaglLayer::GetPresentedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return presentedCount_;
}

}  // namespace gl
}  // namespace platform
}  // namespace media
}  // namespace tavrin
