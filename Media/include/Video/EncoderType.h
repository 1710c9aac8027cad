#pragma once

#include <cstdint>
#include <iosfwd>

namespace tavrin {
namespace media {
namespace video {

// The kinds of video encoder a caller can ask for.
enum class EncoderType : int32_t {
    none = 0,
    HardwareH264 = 1,
    x264 = 2,
    OpenH264 = 3,
};

std::ostream& operator<<(std::ostream& stream, EncoderType type);

}  // namespace video
}  // namespace media
}  // namespace tavrin
