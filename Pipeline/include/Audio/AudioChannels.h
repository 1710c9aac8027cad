#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace audio {

// Channel layout of audio samples.
enum class AudioChannels : uint8_t {
    kNone = 0,
    kMono = 1,
    kStereo = 2,
    kThree = 3,
    kFour = 4,
    kFive = 5,
    kFiveDotOne = 6,
    kSeven = 7,
    kEight = 8,
    kDolbyDigitalEx = 9,
};

inline std::ostream& operator<<(std::ostream& stream, AudioChannels value) {
    switch (value) {
        case AudioChannels::kNone:
            return stream << "kNone";
        case AudioChannels::kMono:
            return stream << "kMono";
        case AudioChannels::kStereo:
            return stream << "kStereo";
        case AudioChannels::kThree:
            return stream << "kThree";
        case AudioChannels::kFour:
            return stream << "kFour";
        case AudioChannels::kFive:
            return stream << "kFive";
        case AudioChannels::kFiveDotOne:
            return stream << "kFiveDotOne";
        case AudioChannels::kSeven:
            return stream << "kSeven";
        case AudioChannels::kEight:
            return stream << "kEight";
        case AudioChannels::kDolbyDigitalEx:
            return stream << "kDolbyDigitalEX";
    }
    return stream << "[Unknown tavrin::pipeline::audio::AudioChannels=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
