#include "Media/Video/VideoSourceRotationMode.h"

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, const VideoSourceRotationMode& value) {
    switch (value) {
        case VideoSourceRotationMode::Automatic:
            return stream << "Automatic";
        case VideoSourceRotationMode::FollowDeviceRotation:
            return stream << "FollowDeviceRotation";
        case VideoSourceRotationMode::FollowUiRotation:
            return stream << "FollowUiRotation";
    }
    return stream << "[Unknown tavrin::media::video::VideoSourceRotationMode=" << static_cast<int64_t>(value) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
