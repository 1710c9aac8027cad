#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The ICE configuration that a stream setup hands to its peer connection.
enum class RtcIceTransportsType : uint32_t {
    None = 0,
    Relay = 1,
    All = 2,
};

struct RtcIceServer {
    std::vector<std::string> urls;
    boost::optional<std::string> username;
    boost::optional<std::string> credential;
};

struct RtcConfiguration {
    std::vector<RtcIceServer> iceServers;
    RtcIceTransportsType iceTransports = RtcIceTransportsType::All;
};

// A credential is never written in clear.
std::ostream& operator<<(std::ostream& stream, const RtcIceServer& server);
std::ostream& operator<<(std::ostream& stream, const RtcConfiguration& configuration);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
