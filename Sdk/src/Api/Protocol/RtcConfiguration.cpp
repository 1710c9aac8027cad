/*
 * Prints an ICE configuration with its servers nested inside it. Both the URLs of a server and the
 * servers of a configuration go through one list helper, which relies on the element's own stream
 * operator.
 */
#include "Api/Protocol/RtcConfiguration.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

template <typename T>
void PrintList(std::ostream& stream, const std::vector<T>& items) {
    // Empty before the first item and ", " afterwards, so two items give "a, b" and an empty list
    // writes nothing.
    const char* separator = "";
    for (const auto& item : items) {
        stream << separator << item;
        separator = ", ";
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const RtcIceServer& server) {
    stream << "RtcIceServer[urls=";
    PrintList(stream, server.urls);
    stream << ", username=" << (server.username ? *server.username : std::string("N/A"))
           << ", credential=" << (server.credential ? "***" : "N/A") << "]";
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const RtcConfiguration& configuration) {
    stream << "RtcConfiguration[iceServers=";
    PrintList(stream, configuration.iceServers);
    stream << ", iceTransports=";
    // The cases break instead of returning because the closing bracket is still to be written.
    switch (configuration.iceTransports) {
        case RtcIceTransportsType::None:
            stream << "none";
            break;
        case RtcIceTransportsType::Relay:
            stream << "relay";
            break;
        case RtcIceTransportsType::All:
            stream << "all";
            break;
        default:
            stream << "[Unknown tavrin::webrtc::RtcIceTransportsType="
                   << static_cast<uint32_t>(configuration.iceTransports) << "]";
    }
    return stream << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
