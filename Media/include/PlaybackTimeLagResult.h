#pragma once

#include <cstdint>

namespace tavrin {
namespace media {

// Whether a synchronisation context could tell how late its playback times are.
enum class PlaybackTimeLagResult : int32_t {
    kAvailable = 0,
    kInsufficientSamples = 1,  // samples are arriving, but too few recent ones yet
    kUnavailable = 2,          // no recent samples, or no smoothed minimum
};

}  // namespace media
}  // namespace tavrin
