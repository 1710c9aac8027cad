#include "Api/Authentication/OnlineStatus.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

std::ostream& operator<<(std::ostream& stream, const OnlineStatus& status) {
    switch (status) {
        case OnlineStatus::Offline:
            return stream << "Offline";
        case OnlineStatus::Online:
            return stream << "Online";
    }
    return stream << "[Unknown tavrin::sdk::api::authentication::OnlineStatus=" << static_cast<int32_t>(status) << "]";
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
