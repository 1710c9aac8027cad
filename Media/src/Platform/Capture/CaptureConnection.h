#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Linux stand-in for the platform's capture connection between a camera input and a video output:
// whether it can rotate the video, and the video orientation it was given (platform numbers, 1 to 4;
// 0 until set).
class CaptureConnection {
public:
    explicit CaptureConnection(bool videoOrientationSupported)
        : videoOrientationSupported_(videoOrientationSupported) {}

    bool IsVideoOrientationSupported() const { return videoOrientationSupported_; }
    void SetVideoOrientation(int32_t orientation);
    int32_t GetVideoOrientation() const;
    // How many times the orientation was set.
    size_t GetVideoOrientationSetCount() const;

private:
    const bool videoOrientationSupported_;
    mutable std::mutex mutex_;
    int32_t videoOrientation_ = 0;
    size_t setCount_ = 0;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
