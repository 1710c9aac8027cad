#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The state of a stream's track. Numbered like the core's; crosses only through TavrinTrackStateConverter.
enum class TavrinTrackState : int64_t {
    TrackEnabled = 0,
    TrackDisabled = 1,
    TrackEnded = 2,
};

}  // namespace facade
}  // namespace tavrin
