#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// The kind of media a source device captures.
enum class MediaType : int32_t {
    Audio = 0,
    Video = 1,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const MediaType& type) {
    switch (type) {
        case MediaType::Audio:
            return stream << "Audio";
        case MediaType::Video:
            return stream << "Video";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
