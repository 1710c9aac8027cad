#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

// Whether the authenticated session is connected to the backend.
enum class OnlineStatus : int32_t {
    Offline = 0,
    Online = 1,
};

// "Offline", "Online", other values as "[Unknown tavrin::sdk::api::authentication::OnlineStatus=<value>]".
std::ostream& operator<<(std::ostream& stream, const OnlineStatus& status);

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
