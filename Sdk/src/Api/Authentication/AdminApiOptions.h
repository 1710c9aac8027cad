#pragma once

#include "Api/Authentication/AdminCredentials.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

// The admin API settings of the environment, read afresh on each call; an empty value counts as unset.
class AdminApiOptions {
public:
    // TAVRIN_APPLICATION_ID and TAVRIN_SECRET, only when both are set.
    static boost::optional<AdminCredentials> TryGetCredentials();
    // TAVRIN_ADMIN_API_URI.
    static boost::optional<std::string> TryGetAdminApiUri();
};

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
