#include "Api/Express/RetryOptions.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RetryOptions::Print(std::ostream* stream) const {
    *stream << "RetryOptions[RetryAttempt=" << RetryAttempt << ", ExistingStreamTokenUse=" << ExistingStreamTokenUse
            << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
