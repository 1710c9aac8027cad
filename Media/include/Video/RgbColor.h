#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// A colour of 8-bit red, green and blue components.
struct RgbColor {
    static const RgbColor kBlack;
    static const RgbColor kWhite;

    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

inline constexpr RgbColor RgbColor::kBlack{0, 0, 0};
inline constexpr RgbColor RgbColor::kWhite{255, 255, 255};

inline bool operator==(const RgbColor& left, const RgbColor& right) {
    return left.red == right.red && left.green == right.green && left.blue == right.blue;
}

inline bool operator!=(const RgbColor& left, const RgbColor& right) {
    return !(left == right);
}

// Writes "(red, green, blue)" in decimal.
inline std::ostream& operator<<(std::ostream& stream, const RgbColor& color) {
    return stream << "(" << static_cast<unsigned>(color.red) << ", " << static_cast<unsigned>(color.green) << ", "
                  << static_cast<unsigned>(color.blue) << ")";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
