#pragma once

#include "Sdk/Kovra/AudioEchoCancelationMode.h"

#include "Sdk/Media/Audio/AudioEchoCancelationMode.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public echo-cancellation modes to the audio layer's; Automatic is the absence of a mode.
class AudioEchoCancelationModeConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static boost::optional<media::audio::AudioEchoCancelationMode> ConvertKovraAudioEchoCancelationModeToInternal(
        const tavrin::kovra::AudioEchoCancelationMode& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
