#pragma once

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// Options of the device audio layer read from the environment.
class AudioOptions final {
public:
    static constexpr const char* kForceVoiceProcessingOutputUnit = "TAVRIN_FORCE_VPIO_OUTPUT_UNIT";

    // Whether TAVRIN_FORCE_VPIO_OUTPUT_UNIT forces the voice-processing IO unit: set and empty, or a
    // boolean 1 (1, +1, 001); read afresh at every call.
    static bool GetForceVoiceProcessingOutputUnit();
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
