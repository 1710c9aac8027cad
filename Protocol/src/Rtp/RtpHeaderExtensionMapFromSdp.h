#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The header-extension ids of one media description: each kind under the id of its "extmap" line
// (RFC 8285), the system's own numbers for the kinds the description does not name.
class RtpHeaderExtensionMapFromSdp {
public:
    static std::shared_ptr<const parsing::RtpHeaderExtensionMap> Create(const std::shared_ptr<sdp::SdpMedia>& media);
    // Whether the description names the kind in an "extmap" line.
    static bool IsNegotiated(const std::shared_ptr<sdp::SdpMedia>& media, sdp::HeaderExtensionElementDataType kind);
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
