#include "Api/Authentication/AdminCredentials.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

void AdminCredentials::Print(std::ostream* stream) const {
    *stream << "AdminCredentials[applicationId=" << applicationId_ << ", secret=***]";
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
