#pragma once

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace webrtc {

// One ICE candidate as the application sees it; immutable once built.
class RtcIceCandidate : public system::IPrintable {
public:
    RtcIceCandidate(std::string candidate, boost::optional<std::string> sdpMid, uint16_t sdpMLineIndex)
        : candidate(std::move(candidate)), sdpMid(std::move(sdpMid)), sdpMLineIndex(sdpMLineIndex) {}

    // "RtcIceCandidate[candidate=..., sdpMid=... or N/A, sdpMLineIndex=...]"
    void Print(std::ostream* stream) const override;

    // The candidate attribute as it follows "a=": "candidate:" and the candidate value.
    const std::string candidate;
    const boost::optional<std::string> sdpMid;
    const uint16_t sdpMLineIndex;
};

}  // namespace webrtc
}  // namespace tavrin
