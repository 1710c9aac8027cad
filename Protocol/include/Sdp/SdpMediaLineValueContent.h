#pragma once

#include "Common/Network/Port.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SdpMediaPayloadFormats.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpStringEnum.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// What an m= line is made of.
struct SdpMediaLineValueContent {
    SdpStringEnum<SdpMediaValueType> Media;
    network::Port Port;
    boost::optional<uint32_t> NumberOfPorts;
    SdpStringEnum<SdpMediaLineProtocolType> Protocol;
    SdpMediaPayloadFormats Formats;
    // The formats as written, kept when one of them is not an RTP payload type number (such as
    // "webrtc-datachannel" of a data channel section); Formats then holds none.
    boost::optional<std::string> FormatText;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
