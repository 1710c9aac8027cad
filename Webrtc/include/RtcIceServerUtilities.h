#pragma once

#include "Webrtc/RtcIceServerUrl.h"

#include <string_view>

namespace tavrin {
namespace webrtc {

class RtcIceServerUtilities {
public:
    // scheme ":" address [":" port] ["?transport=" ("udp" | "tcp")], scheme and transport value in any
    // case (RFC 7064, RFC 7065). Without a transport, stun and turn mean UDP and stuns and turns TCP.
    // A port must be a number from 1 to 65535; an IPv6 address with a port is bracketed. False, *out
    // untouched, otherwise; nothing is logged.
    static bool TryParseUrl(std::string_view url, RtcIceServerUrl* out);
};

}  // namespace webrtc
}  // namespace tavrin
