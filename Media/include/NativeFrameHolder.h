#pragma once

#include "Media/NativeFrame.h"

#include <functional>
#include <utility>

namespace tavrin {
namespace media {

// A native frame and how to release it. While it holds a frame, the holder is engaged; when an engaged
// holder with a release function ends, the function is called once with the frame. Move-only.
class NativeFrameHolder {
public:
    NativeFrameHolder() = default;
    NativeFrameHolder(NativeFrame* frame, std::function<void(NativeFrame*)> release)
        : frame_(frame), release_(std::move(release)), engaged_(true) {}

    NativeFrameHolder(NativeFrameHolder&& other) noexcept
        : frame_(other.frame_), release_(std::move(other.release_)), engaged_(other.engaged_) {
        other.engaged_ = false;
    }

    NativeFrameHolder& operator=(NativeFrameHolder&& other) noexcept {
        if (this != &other) {
            Release();
            frame_ = other.frame_;
            release_ = std::move(other.release_);
            engaged_ = other.engaged_;
            other.engaged_ = false;
        }
        return *this;
    }

    NativeFrameHolder(const NativeFrameHolder&) = delete;
    NativeFrameHolder& operator=(const NativeFrameHolder&) = delete;

    ~NativeFrameHolder() { Release(); }

    bool IsEngaged() const { return engaged_; }
    NativeFrame* GetFrame() const { return frame_; }

private:
    void Release() {
        if (engaged_ && release_) {
            release_(frame_);
        }
        engaged_ = false;
    }

    NativeFrame* frame_ = nullptr;
    std::function<void(NativeFrame*)> release_;
    bool engaged_ = false;
};

}  // namespace media
}  // namespace tavrin
