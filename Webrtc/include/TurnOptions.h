#pragma once

#include <string>

namespace tavrin {
namespace webrtc {

// Whether TURN is forced while the device is on Wi-Fi: the environment variable
// TAVRIN_FORCE_TURN_ON_WIFI, a strict boolean, false when unset or empty.
class TurnOptions {
public:
    // Read and parsed once per process, on the first call; a malformed value is reported and counts
    // as false.
    static bool ForceTurnWhenOnWiFi();

    // The strict boolean: a last character 0 or 1, zeros before it, and the first character may be a
    // plus sign, or a minus sign before a false value ("1", "01", "+1" true; "0", "000", "-0" false).
    // False, *value untouched, for any other text.
    static bool TryParseBoolean(const std::string& text, bool* value);
};

}  // namespace webrtc
}  // namespace tavrin
