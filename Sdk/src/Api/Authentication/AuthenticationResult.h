#pragma once

#include "Api/Authentication/OnlineStatus.h"

#include <boost/optional.hpp>

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

// What the authentication service publishes when the session comes online (with its session id) or goes
// offline (without one).
struct AuthenticationResult {
    boost::optional<std::string> sessionId;
    OnlineStatus onlineStatus = OnlineStatus::Offline;
};

// "AuthenticationResult[sessionId=<id or N/A>, onlineStatus=<status>]".
std::ostream& operator<<(std::ostream& stream, const AuthenticationResult& result);

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
