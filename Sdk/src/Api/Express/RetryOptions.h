#pragma once

#include "Api/Express/ExistingStreamTokenUse.h"

#include "Common/System/IPrintable.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// What a retried publish or subscribe job is given: its attempt number (0 for the application's own call)
// and whether the application's stream token may be used again.
class RetryOptions : public system::IPrintable {
public:
    RetryOptions(uint64_t retryAttempt, api::express::ExistingStreamTokenUse existingStreamTokenUse)
        : RetryAttempt(retryAttempt), ExistingStreamTokenUse(existingStreamTokenUse) {}

    void Print(std::ostream* stream) const override;

    uint64_t RetryAttempt;
    api::express::ExistingStreamTokenUse ExistingStreamTokenUse;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
