#include "Api/Authentication/AuthenticationServiceOptions.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/System/Checks.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {
namespace {

constexpr const char* kReAuthenticateOnIdleTimeoutVariable = "TAVRIN_REAUTH_ON_IDLE_TIMEOUT";

// The whole text as a signed 64-bit decimal: an optional sign, then digits only.
bool TryParseIdleTimeoutSeconds(const std::string& text, int64_t* value) {
    size_t index = 0;
    bool negative = false;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
        negative = text[index] == '-';
        ++index;
    }
    if (index == text.size()) {
        return false;
    }
    // Accumulated as a negative number, whose range reaches -2^63.
    int64_t accumulated = 0;
    for (; index < text.size(); ++index) {
        const char c = text[index];
        if (c < '0' || c > '9') {
            return false;
        }
        const int digit = c - '0';
        if (accumulated < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            return false;
        }
        accumulated = accumulated * 10 - digit;
    }
    if (!negative) {
        if (accumulated == std::numeric_limits<int64_t>::min()) {
            return false;
        }
        accumulated = -accumulated;
    }
    *value = accumulated;
    return true;
}

}  // namespace

constexpr std::chrono::seconds AuthenticationServiceOptions::kMaximumReAuthenticateOnIdleTimeout;

boost::optional<std::chrono::seconds> AuthenticationServiceOptions::TryGetReAuthenticateOnIdleTimeout() {
    std::string text;
    if (!environment::EnvironmentVariable(kReAuthenticateOnIdleTimeoutVariable).TryGet(&text, false)) {
        return boost::none;
    }
    int64_t seconds = 0;
    // A period of no length, a negative one, or one whose timeout would overflow is no usable period either.
    const bool usable = TryParseIdleTimeoutSeconds(text, &seconds) && seconds > 0 &&
                        seconds <= kMaximumReAuthenticateOnIdleTimeout.count();
    TAVRIN_DEBUG_ASSERT(usable, "Unable to convert [" << text << "] to an integer");
    if (!usable) {
        return boost::none;
    }
    return std::chrono::seconds(seconds);
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
