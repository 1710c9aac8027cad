/*
 * Parses the URL of a STUN or TURN server into scheme, socket address and transport. TryParseUrl
 * cuts the text at the first colon and the first question mark, then checks the parts; two helpers
 * check the address and its port. It looks at syntax alone and resolves no names. The result is
 * written only after all checks have passed, so a failed parse leaves the caller's object as it
 * was.
 */
#include "Webrtc/RtcIceServerUtilities.h"

#include <boost/algorithm/string/predicate.hpp>

#include <array>
#include <cstdint>
#include <utility>

namespace tavrin {
namespace webrtc {

namespace {

constexpr std::string_view kTransportParameter = "?transport=";

bool IsValidPort(std::string_view text) {
    // At most five digits keeps the sum below at 99999 or less, so it cannot overflow. Leading
    // zeros count as digits: "00080" is port 80, while "000080" is refused for its length.
    if (text.empty() || text.size() > 5) {
        return false;
    }
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // Port 0 is refused, as is a five-digit number above the 16-bit range, such as 65536.
    return value >= 1 && value <= 65535;
}

// host, IPv4, bare IPv6, each with an optional port; a bracketed IPv6 address with or without one.
bool IsValidSocketAddress(std::string_view address) {
    // Reads the first character without a check, so the address must not be empty; TryParseUrl has
    // refused an empty one by then.
    if (address.front() == '[') {
        const auto close = address.find(']');
        // Refuses a bracket that is not closed, and "[]" with nothing inside, where the closing
        // bracket is at index 1.
        if (close == std::string_view::npos || close == 1) {
            return false;
        }
        const auto rest = address.substr(close + 1);
        // After the bracket there may be nothing or a colon and a port. For "[::1]:3478" the rest
        // is ":3478" and the port text "3478"; "[::1]3478" is refused.
        return rest.empty() || (rest.front() == ':' && IsValidPort(rest.substr(1)));
    }
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) {
        return true;
    }
    if (address.find(':', colon + 1) != std::string_view::npos) {
        // A bare IPv6 address cannot carry a port.
        return address.find_first_of("[]") == std::string_view::npos;
    }
    // Exactly one colon is left here, so it separates host and port. ":3478" fails because the
    // colon is at index 0, and "host:" fails because its port is empty.
    return colon > 0 && IsValidPort(address.substr(colon + 1));
}

}  // namespace

// For "turn:host:3478?transport=tcp" the scheme is "turn", the address "host:3478" and the
// transport text "tcp". The first colon ends the scheme, so colons in the address do no harm.
bool RtcIceServerUtilities::TryParseUrl(std::string_view url, RtcIceServerUrl* out) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    const std::string_view schemeName = url.substr(0, colon);
    const std::string_view rest = url.substr(colon + 1);
    const auto question = rest.find('?');
    const std::string_view socketAddress = rest.substr(0, question);
    if (socketAddress.empty()) {
        return false;
    }
    std::string_view transportText;
    if (question != std::string_view::npos) {
        const std::string_view parameter = rest.substr(question);
        // A query has to start with the transport parameter and have something after it, so
        // "?transport=" alone is refused. The parameter name is compared with its case; the scheme
        // and the transport value are not.
        if (parameter.size() <= kTransportParameter.size() ||
            parameter.substr(0, kTransportParameter.size()) != kTransportParameter) {
            return false;
        }
        transportText = parameter.substr(kTransportParameter.size());
    }

    static constexpr std::array<std::pair<std::string_view, IceServerSchemeType>, 4> kSchemes = {{
        {"turn", IceServerSchemeType::kTurn},
        {"turns", IceServerSchemeType::kTurns},
        {"stun", IceServerSchemeType::kStun},
        {"stuns", IceServerSchemeType::kStuns},
    }};
    bool found = false;
    IceServerSchemeType scheme = IceServerSchemeType::kStun;
    for (const auto& candidate : kSchemes) {
        if (boost::algorithm::iequals(schemeName, candidate.first)) {
            scheme = candidate.second;
            found = true;
            break;
        }
    }
    if (!found) {
        return false;
    }

    const bool secure = scheme == IceServerSchemeType::kTurns || scheme == IceServerSchemeType::kStuns;
    // Without a transport parameter the scheme decides: "turns" and "stuns" take TCP, "turn" and
    // "stun" UDP. An explicit parameter overrides this, so "turns:host?transport=udp" gives UDP.
    network::ProtocolType transport = secure ? network::ProtocolType::kTcp : network::ProtocolType::kUdp;
    if (!transportText.empty()) {
        if (boost::algorithm::iequals(transportText, "tcp")) {
            transport = network::ProtocolType::kTcp;
        } else if (boost::algorithm::iequals(transportText, "udp")) {
            transport = network::ProtocolType::kUdp;
        } else {
            // The whole remainder of the query has to be the value, so "tcp&x=1" ends here as
            // well.
            return false;
        }
    }
    if (!IsValidSocketAddress(socketAddress)) {
        return false;
    }
    out->scheme = scheme;
    out->socketAddress = std::string(socketAddress);
    out->transport = transport;
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
