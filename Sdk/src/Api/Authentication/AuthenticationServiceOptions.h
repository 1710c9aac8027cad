#pragma once

#include <boost/optional.hpp>

#include <chrono>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {

// The authentication service's settings of the environment, read afresh on each call.
class AuthenticationServiceOptions {
public:
    // The longest idle period whose doubled timeout still fits in microseconds.
    static constexpr std::chrono::seconds kMaximumReAuthenticateOnIdleTimeout{4611686018427};

    // TAVRIN_REAUTH_ON_IDLE_TIMEOUT in whole seconds (a decimal integer with an optional sign); nothing when
    // unset, and nothing after a warning when it is not such an integer or not from 1 to the maximum.
    static boost::optional<std::chrono::seconds> TryGetReAuthenticateOnIdleTimeout();
};

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
