/*
 * Turns the public echo cancelation mode into an optional internal one, failing on an unknown
 * value.
 */
#include "Sdk/Api/Kovra/AudioEchoCancelationModeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

boost::optional<media::audio::AudioEchoCancelationMode>
AudioEchoCancelationModeConverter::ConvertKovraAudioEchoCancelationModeToInternal(
    const tavrin::kovra::AudioEchoCancelationMode& mode) {
    switch (mode) {
        case tavrin::kovra::AudioEchoCancelationMode::Automatic:
            // Automatic is passed on as an empty optional, not as an internal mode, so callers
            // must check for a value before reading it.
            return boost::none;
        case tavrin::kovra::AudioEchoCancelationMode::On:
            return media::audio::AudioEchoCancelationMode::On;
        case tavrin::kovra::AudioEchoCancelationMode::Off:
            return media::audio::AudioEchoCancelationMode::Off;
    }
    // The cast makes the message show the mode as a number.
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::AudioEchoCancelationMode value ["
        << static_cast<int32_t>(mode) << "] to media::audio::AudioEchoCancelationMode");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
