#pragma once

#include "Sdk/Kovra/MediaTrackOptions.h"

#include <ostream>

namespace tavrin {
namespace kovra {

// Which local tracks an application wants from its devices, and under which constraints.
struct UserMediaOptions {
    MediaTrackOptions audio;
    MediaTrackOptions video;
};

// "UserMediaOptions[Audio=<track options>, Video=<track options>]".
std::ostream& operator<<(std::ostream& stream, const UserMediaOptions& options);

}  // namespace kovra
}  // namespace tavrin
