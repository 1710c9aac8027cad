#pragma once

#include "Common/Network/Port.h"
#include "Protocol/Sdp/SdpMediaLineProtocolType.h"
#include "Protocol/Sdp/SdpMediaPayloadFormats.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Sdp/SdpStringEnum.h"

#include <boost/optional.hpp>

#include <cstdint>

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
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
