/*
 * Writes user media options as text, leaving audio and video to their own stream operators.
 */
#include "Sdk/Kovra/UserMediaOptions.h"

namespace tavrin {
namespace kovra {

std::ostream& operator<<(std::ostream& stream, const UserMediaOptions& options) {
    return stream << "UserMediaOptions[Audio=" << options.audio << ", Video=" << options.video << "]";
}

}  // namespace kovra
}  // namespace tavrin
