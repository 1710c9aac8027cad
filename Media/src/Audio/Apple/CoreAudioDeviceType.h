#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// The directions an audio port serves, as a set of two bits.
enum class CoreAudioDeviceType : uint8_t {
    Input = 1,
    Output = 2,
    InputOutput = 3,
};

inline std::ostream& operator<<(std::ostream& stream, const CoreAudioDeviceType& type) {
    switch (type) {
        case CoreAudioDeviceType::Input:
            return stream << "Input";
        case CoreAudioDeviceType::Output:
            return stream << "Output";
        case CoreAudioDeviceType::InputOutput:
            return stream << "InputOutput";
    }
    return stream << "[Unknown tavrin::media::audio::apple::CoreAudioDeviceType=" << static_cast<uint32_t>(type) << "]";
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
