/*
 * Prints an AutoFocusMode as its name, for use in logs and messages.
 */
#include "Media/Video/AutoFocusMode.h"

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, const AutoFocusMode& value) {
    switch (value) {
        case AutoFocusMode::Automatic:
            return stream << "Automatic";
        case AutoFocusMode::Locked:
            return stream << "Locked";
        case AutoFocusMode::AutoThenLocked:
            return stream << "AutoThenLocked";
        case AutoFocusMode::Continuous:
            return stream << "Continuous";
    }
    // A value outside the four cases lands here and prints as its number, so bad input stays
    // visible in the output.
    return stream << "[Unknown tavrin::media::video::AutoFocusMode=" << static_cast<int64_t>(value) << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
