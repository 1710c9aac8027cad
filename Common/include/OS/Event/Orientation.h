#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace os {
namespace event {

enum class Orientation : uint32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

std::ostream& operator<<(std::ostream& stream, const Orientation& orientation);

}  // namespace event
}  // namespace os
}  // namespace tavrin
