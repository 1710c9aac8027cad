/*
 * Turns the ICE candidate lines of an SDP text into a list of UDP endpoints, and words two such
 * lists as one readable line. FromSdp goes line by line and skips what does not fit instead of
 * failing. Nothing is kept between calls.
 */
#include "CandidateAddresses.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace tavrin {
namespace testbackend {

namespace {

// RFC 8839 section 5.1: candidate:<foundation> <component-id> <transport> <priority> <address> <port>
// typ <type> ...
constexpr const char* kCandidatePrefix = "a=candidate:";

std::string Lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

std::string Joined(const std::vector<std::string>& addresses) {
    if (addresses.empty()) {
        return "?";
    }
    std::string text;
    for (const auto& address : addresses) {
        text += (text.empty() ? "" : "|") + address;
    }
    return text;
}

}  // namespace

std::vector<std::string> CandidateAddresses::FromSdp(const std::string& sdp) {
    std::vector<std::string> addresses;
    std::istringstream lines(sdp);
    std::string line;
    while (std::getline(lines, line)) {
        // getline cuts at '\n' only, so the '\r' of SDP's CRLF line ends is still there. The empty
        // check comes first because back() on an empty string is undefined.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A line shorter than the prefix compares unequal, so it is skipped without a length
        // check.
        if (line.compare(0, std::char_traits<char>::length(kCandidatePrefix), kCandidatePrefix) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(std::char_traits<char>::length(kCandidatePrefix)));
        std::string foundation, component, transport, priority, address, port;
        // Extraction fails when fewer than six fields are present. Whatever follows the port, such
        // as the candidate type, is not looked at.
        if (!(fields >> foundation >> component >> transport >> priority >> address >> port) || component != "1" ||
            Lowered(transport) != "udp" || port.empty() ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
            continue;
        }
        // A colon in the address marks IPv6, which needs brackets to keep the port apart: "::1"
        // with port 5000 becomes "[::1]:5000".
        const std::string endpoint =
            address.find(':') == std::string::npos ? address + ":" + port : "[" + address + "]:" + port;
        // Candidates may differ in foundation or priority yet share an endpoint; the first one
        // keeps its place.
        if (std::find(addresses.begin(), addresses.end(), endpoint) == addresses.end()) {
            addresses.push_back(endpoint);
        }
    }
    return addresses;
}

std::string CandidateAddresses::DescribePair(const std::vector<std::string>& local,
                                             const std::vector<std::string>& remote) {
    return "candidates " + Joined(local) + " (ours) <-> " + Joined(remote) + " (client's)";
}

}  // namespace testbackend
}  // namespace tavrin
