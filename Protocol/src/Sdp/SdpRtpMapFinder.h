#pragma once

#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// Finds the rtpmap line of a payload type in a media section, the way the protocol and clock-rate
// queries read it: the first line of the payload type counts, and a line that is not an rtpmap
// value before it spoils the search.
class SdpRtpMapFinder {
public:
    enum class Result { kFound, kNotFound, kInvalidLine };

    static Result Find(const SdpMedia& media, SdpRtpPayloadType payloadType, const SdpRtpMapAttributeValue** found);
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
