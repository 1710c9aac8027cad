/*
 * Decides from an environment variable whether TURN is forced on Wi-Fi, with a strict parser for
 * the boolean text; unset or malformed text means not forced.
 */
#include "Webrtc/TurnOptions.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <memory>

namespace tavrin {
namespace webrtc {

bool TurnOptions::ForceTurnWhenOnWiFi() {
    // The lambda runs once per process, on the first call, and C++ makes concurrent first callers
    // wait for it. Later changes to the variable have no effect.
    static const bool force = [] {
        std::string text;
        if (!environment::EnvironmentVariable("TAVRIN_FORCE_TURN_ON_WIFI").TryGet(&text, false)) {
            return false;
        }
        bool value = false;
        if (!TryParseBoolean(text, &value)) {
            const auto logger = std::make_shared<logging::Logger>("TurnOptions", boost::none, false);
            TAVRIN_LOG(logger, Warn) << "TAVRIN_FORCE_TURN_ON_WIFI [" << text
                                     << "] is not a boolean (0 or 1): TURN is not forced on Wi-Fi";
            return false;
        }
        return value;
    }();
    return force;
}

bool TurnOptions::TryParseBoolean(const std::string& text, bool* value) {
    if (text.empty()) {
        return false;
    }
    const char last = text.back();
    if (last != '0' && last != '1') {
        return false;
    }
    // Leading zeros and one sign may precede the last digit: "+001" gives true and "-0" false,
    // while "-1" and "10" are rejected.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        const bool sign = i == 0 && (c == '+' || (c == '-' && last == '0'));
        if (c != '0' && !sign) {
            return false;
        }
    }
    *value = last == '1';
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
