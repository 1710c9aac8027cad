/*
 * Prints the ICE gathering state by its enumerator name, such as "kGathering". A value that
 * matches no case falls past the switch and is printed in brackets with its number.
 */
#include "Webrtc/RtcIceGatheringStateType.h"

namespace tavrin {
namespace webrtc {

std::ostream& operator<<(std::ostream& stream, const RtcIceGatheringStateType& state) {
    switch (state) {
        case RtcIceGatheringStateType::kNew:
            return stream << "kNew";
        case RtcIceGatheringStateType::kGathering:
            return stream << "kGathering";
        case RtcIceGatheringStateType::kComplete:
            return stream << "kComplete";
    }
    return stream << "[Unknown tavrin::webrtc::RtcIceGatheringStateType=" << static_cast<unsigned>(state) << "]";
}

}  // namespace webrtc
}  // namespace tavrin
