#include "Api/Authentication/AdminApiOptions.h"

#include "Common/Environment/EnvironmentVariable.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {
namespace {

boost::optional<std::string> TryGetNonEmpty(const char* name) {
    std::string value;
    if (!environment::EnvironmentVariable(name).TryGet(&value, false)) {
        return boost::none;
    }
    return value;
}

}  // namespace

boost::optional<AdminCredentials> AdminApiOptions::TryGetCredentials() {
    const auto applicationId = TryGetNonEmpty("TAVRIN_APPLICATION_ID");
    if (!applicationId) {
        return boost::none;
    }
    const auto secret = TryGetNonEmpty("TAVRIN_SECRET");
    if (!secret) {
        return boost::none;
    }
    return AdminCredentials(*applicationId, *secret);
}

boost::optional<std::string> AdminApiOptions::TryGetAdminApiUri() {
    return TryGetNonEmpty("TAVRIN_ADMIN_API_URI");
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
