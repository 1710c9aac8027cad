#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// How captured video follows rotation. Numbered like the core's; crosses only through
// TavrinVideoSourceRotationModeConverter.
enum class TavrinVideoSourceRotationMode : int64_t {
    Automatic = 0,
    FollowDeviceRotation = 1,
    FollowUiRotation = 2,
};

}  // namespace facade
}  // namespace tavrin
