#pragma once

#include "Platform/Display/Layer.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace gl {

// Linux stand-in for the platform's EAGL layer: a layer whose drawable a GL context renders into.
// It keeps the last image presented on it (RGBA, bottom row first, as GL reads it) and the count.
class EaglLayer : public display::Layer {
public:
    bool IsOpaque() const;
    void SetOpaque(bool opaque);

    // The drawable's size in pixels: the bounds times the contents scale, fractions cut off.
    void GetDrawableSize(size_t* width, size_t* height) const;

    void SetPresentedImage(std::vector<uint8_t> rgba, size_t width, size_t height);
    std::vector<uint8_t> GetPresentedImage(size_t* width, size_t* height) const;
    size_t GetPresentedCount() const;

private:
    mutable std::mutex mutex_;
    bool opaque_ = false;
    std::vector<uint8_t> presented_;
    size_t presentedWidth_ = 0;
    size_t presentedHeight_ = 0;
    size_t presentedCount_ = 0;
};

}  // namespace gl
}  // namespace platform
}  // namespace media
}  // namespace tavrin
