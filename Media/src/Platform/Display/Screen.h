#pragma once

namespace tavrin {
namespace media {
namespace platform {
namespace display {

// Linux stand-in for the platform's main screen: a display of two pixels per point.
class Screen {
public:
    static double GetNativeScale() { return 2.0; }
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
