#pragma once

#include <boost/optional.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// One STUN or TURN server with the URLs it is reached by.
struct RtcIceServer {
    std::vector<std::string> urls;
    boost::optional<std::string> username;
    // Secret: printed masked.
    boost::optional<std::string> credential;
};

// "RtcIceServer[urls=a, b, username=u or N/A, credential=*** or N/A]"
std::ostream& operator<<(std::ostream& stream, const RtcIceServer& server);

}  // namespace webrtc
}  // namespace tavrin
