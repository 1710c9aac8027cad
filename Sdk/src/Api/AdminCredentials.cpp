#include "Api/AdminCredentials.h"

namespace tavrin {
namespace sdk {
namespace api {

void AdminCredentials::Print(std::ostream* stream) const {
    *stream << "AdminCredentials[applicationId=" << applicationId_ << ", secret=***]";
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
