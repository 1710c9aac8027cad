#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Whether captured audio is echo-cancelled. Numbered like the core's; crosses only through
// TavrinAudioEchoCancelationModeConverter.
enum class TavrinAudioEchoCancelationMode : int64_t {
    Automatic = 0,
    On = 1,
    Off = 2,
};

}  // namespace facade
}  // namespace tavrin
