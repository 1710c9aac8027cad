#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// The channel layout of captured audio, as the application asks for it.
enum class AudioChannelLayout : int32_t {
    Mono = 0,
    Stereo = 1,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const AudioChannelLayout& layout) {
    switch (layout) {
        case AudioChannelLayout::Mono:
            return stream << "Mono";
        case AudioChannelLayout::Stereo:
            return stream << "Stereo";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
