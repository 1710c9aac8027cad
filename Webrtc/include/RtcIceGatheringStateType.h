/*
 * Numbers the stages of candidate gathering in order of progress, 0 to 2, and declares their
 * printing.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// W3C numbering.
enum class RtcIceGatheringStateType : uint8_t {
    kNew = 0,
    kGathering = 1,
    kComplete = 2,
};

std::ostream& operator<<(std::ostream& stream, const RtcIceGatheringStateType& state);

}  // namespace webrtc
}  // namespace tavrin
