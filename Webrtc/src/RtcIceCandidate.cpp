/*
 * Prints an ICE candidate on one line, with "N/A" in place of a media section id that is not set.
 */
#include "Webrtc/RtcIceCandidate.h"

#include <ostream>

namespace tavrin {
namespace webrtc {

void RtcIceCandidate::Print(std::ostream* stream) const {
    *stream << "RtcIceCandidate[candidate=" << candidate << ", sdpMid=" << (sdpMid ? *sdpMid : std::string("N/A"))
            << ", sdpMLineIndex=" << sdpMLineIndex << "]";
}

}  // namespace webrtc
}  // namespace tavrin
