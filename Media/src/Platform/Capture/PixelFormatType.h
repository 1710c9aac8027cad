#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

// Packs four characters into a platform pixel format code, the first in the high byte.
constexpr uint32_t FourCharCode(char a, char b, char c, char d) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(d));
}

// The platform's codes of the pixel formats a camera may deliver.
struct PixelFormatType {
    static constexpr uint32_t k420YpCbCr8Planar = FourCharCode('y', '4', '2', '0');
    static constexpr uint32_t k420YpCbCr8BiPlanarVideoRange = FourCharCode('4', '2', '0', 'v');
    static constexpr uint32_t k420YpCbCr8BiPlanarFullRange = FourCharCode('4', '2', '0', 'f');
    static constexpr uint32_t k422YpCbCr8 = FourCharCode('2', 'v', 'u', 'y');
    static constexpr uint32_t k420YpCbCr8PlanarFullRange = FourCharCode('f', '4', '2', '0');
    static constexpr uint32_t k422YpCbCr8FullRange = FourCharCode('y', 'u', 'v', 'f');
    static constexpr uint32_t k32ARGB = 32;
    static constexpr uint32_t k32BGRA = FourCharCode('B', 'G', 'R', 'A');
    static constexpr uint32_t k32RGBA = FourCharCode('R', 'G', 'B', 'A');
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
