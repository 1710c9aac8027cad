#pragma once

#include "Sdk/Common/RequestStatus.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// Status words of the backend to request statuses, and request statuses to their texts.
class RequestStatusHelper {
public:
    // Maps a backend status word, compared without regard to case; any word it does not know gives
    // kFailed after a warning. Never throws.
    static tavrin::common::RequestStatus FromString(const std::string& status);

    // The status of a request that failed with the given word: FromString, except that a word that
    // would read as kOk ("OK", "Ok": only the exact "ok" succeeds on the wire) gives kFailed, so a
    // failure is never reported as success.
    static tavrin::common::RequestStatus FromFailureString(const std::string& status);

    // Whether an answer's status word means success: exactly the two bytes "ok".
    static bool IsSuccessString(const std::string& status) { return status == "ok"; }

    // The status's text; throws TavrinException for a value outside the fourteen.
    static std::string ToString(const tavrin::common::RequestStatus& status);
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
