/*
 * Keeps the last video orientation given and counts the calls that gave one, both under one mutex.
 */
#include "Platform/Capture/CaptureConnection.h"

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

void CaptureConnection::SetVideoOrientation(int32_t orientation) {
    std::lock_guard<std::mutex> lock(mutex_);
    videoOrientation_ = orientation;
    // Counts calls, not changes: setting the same orientation twice adds two.
    ++setCount_;
}

int32_t CaptureConnection::GetVideoOrientation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return videoOrientation_;
}

size_t CaptureConnection::GetVideoOrientationSetCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return setCount_;
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
