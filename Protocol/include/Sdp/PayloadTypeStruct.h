#pragma once

#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// One payload format as the system announces it.
struct PayloadTypeStruct {
    SdpRtpPayloadType payloadType = 0;
    uint32_t clockRate = 0;
    // Set only where the rtpmap line carries a channel count.
    boost::optional<uint32_t> channels;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
