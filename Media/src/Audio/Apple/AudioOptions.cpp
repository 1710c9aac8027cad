/*
 * Decides from one environment variable whether the voice-processing output unit is forced. An
 * unset variable gives false, a set but empty one true; text that is no boolean is asserted on and
 * then counts as false.
 */
#include "Audio/Apple/AudioOptions.h"

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/System/Checks.h"

#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

namespace {

// "1", "+1", "001" are true; "0", "+0", "-0", "000" false; anything else is no boolean.
bool TryParseBool(const std::string& value, bool* result) {
    if (value.empty()) {
        return false;
    }
    const char last = value.back();
    if (last != '0' && last != '1') {
        return false;
    }
    size_t start = 0;
    // A minus is skipped only before a final 0, since -1 is not 1.
    if (value.size() > 1 && (value[0] == '+' || (value[0] == '-' && last == '0'))) {
        start = 1;
    }
    // The last digit is already checked, so only zeros may precede it: "+001" passes, "101" fails
    // at its first digit.
    for (size_t i = start; i + 1 < value.size(); ++i) {
        if (value[i] != '0') {
            return false;
        }
    }
    *result = last == '1';
    return true;
}

}  // namespace

bool AudioOptions::GetForceVoiceProcessingOutputUnit() {
    std::string value;
    if (!environment::EnvironmentVariable(kForceVoiceProcessingOutputUnit).TryGet(&value, true)) {
        return false;
    }
    if (value.empty()) {
        return true;
    }
    bool result = false;
    if (!TryParseBool(value, &result)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to convert string [" << value << "] to bool");
        return false;
    }
    return result;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
