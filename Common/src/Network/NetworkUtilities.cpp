#include "Common/Network/NetworkUtilities.h"

#include <charconv>
#include <exception>

#include <boost/regex.hpp>

namespace tavrin {
namespace network {
namespace {

// Tried in this order; the first whole-text match wins.
const boost::regex kIpv4WithOptionalPort(R"(^(?<address>\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})(?::(?<port>\d+))?$)");
const boost::regex kHostNameWithOptionalPort(
    R"(^(?<address>(?:(?:[a-zA-Z0-9]|[a-zA-Z0-9][a-zA-Z0-9\-]*[a-zA-Z0-9])\.)*(?:[A-Za-z0-9]|[A-Za-z0-9][A-Za-z0-9\-]*[A-Za-z0-9]))(?::(?<port>\d+))?$)");
const boost::regex kIpv6(R"(^(?<address>(?:[0-9a-fA-F]{1,4})?(?::+[0-9a-fA-F]{1,4})+)$)");
const boost::regex kBracketedIpv6WithOptionalPort(
    R"(^\[(?<address>(?:[0-9a-fA-F]{1,4})?(?::+[0-9a-fA-F]{1,4})+)\](?::(?<port>\d+))?$)");

// Boost.Regex throws when a match exhausts its stack or complexity budget (very long texts of many
// labels do); such a text is no address.
bool TryMatch(const std::string& text, const boost::regex& pattern, boost::smatch* match) {
    try {
        return boost::regex_match(text, *match, pattern);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool NetworkUtilities::TryParseSocketAddress(const std::string& text, std::string* address,
                                             boost::optional<unsigned int>* port) {
    boost::smatch match;
    bool hasPortGroup = true;
    if (!TryMatch(text, kIpv4WithOptionalPort, &match) && !TryMatch(text, kHostNameWithOptionalPort, &match)) {
        if (TryMatch(text, kIpv6, &match)) {
            hasPortGroup = false;
        } else if (!TryMatch(text, kBracketedIpv6WithOptionalPort, &match)) {
            return false;
        }
    }

    const std::string portText = hasPortGroup && match["port"].matched ? match["port"].str() : std::string();
    *address = match["address"].str();
    if (portText.empty()) {
        *port = boost::none;
        return true;
    }

    unsigned int value = 0;
    const char* end = portText.data() + portText.size();
    const auto result = std::from_chars(portText.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    *port = value;
    return true;
}

}  // namespace network
}  // namespace tavrin
