#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Whether a media stream has ended, and who ended it. Numbered like the core's; crosses only through
// TavrinStreamEndedStateConverter.
enum class TavrinStreamEndedState : int64_t {
    NotEnded = 0,
    EndedByPlatform = 1,
    EndedByStop = 2,
};

}  // namespace facade
}  // namespace tavrin
