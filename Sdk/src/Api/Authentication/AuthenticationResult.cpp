#include "Api/Authentication/AuthenticationResult.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

std::ostream& operator<<(std::ostream& stream, const AuthenticationResult& result) {
    return stream << "AuthenticationResult[sessionId=" << (result.sessionId ? *result.sessionId : std::string("N/A"))
                  << ", onlineStatus=" << result.onlineStatus << "]";
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
