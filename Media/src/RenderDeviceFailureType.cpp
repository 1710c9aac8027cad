/*
 * Writes a render device failure type to a stream by name.
 */
#include "Media/RenderDeviceFailureType.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const RenderDeviceFailureType& value) {
    switch (value) {
        case RenderDeviceFailureType::Transient:
            return stream << "Transient";
        case RenderDeviceFailureType::Permanent:
            return stream << "Permanent";
    }
    // Reached by values outside the named ones, such as a cast integer, which print as their
    // number.
    return stream << "[Unknown tavrin::media::RenderDeviceFailureType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace media
}  // namespace tavrin
