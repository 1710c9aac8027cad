/*
 * Writes an Orientation to a stream as its enumerator's name.
 */
#include "Common/OS/Event/Orientation.h"

namespace tavrin {
namespace os {
namespace event {

std::ostream& operator<<(std::ostream& stream, const Orientation& orientation) {
    switch (orientation) {
        case Orientation::Unknown:
            return stream << "Unknown";
        case Orientation::Portrait:
            return stream << "Portrait";
        case Orientation::PortraitUpsideDown:
            return stream << "PortraitUpsideDown";
        case Orientation::LandscapeLeft:
            return stream << "LandscapeLeft";
        case Orientation::LandscapeRight:
            return stream << "LandscapeRight";
        case Orientation::FaceUp:
            return stream << "FaceUp";
        case Orientation::FaceDown:
            return stream << "FaceDown";
    }
    // Reached only by a value that matches no enumerator, for instance one cast from an integer.
    // It is printed as a number inside brackets, so it cannot be mistaken for the plain "Unknown"
    // above.
    return stream << "[Unknown tavrin::os::event::Orientation=" << static_cast<uint32_t>(orientation) << "]";
}

}  // namespace event
}  // namespace os
}  // namespace tavrin
