#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The kind of a capture device. Numbered like the core's; crosses only through TavrinSourceDeviceTypeConverter.
enum class TavrinSourceDeviceType : int64_t {
    Null = 0,
    Physical = 1,
    SystemOutput = 2,
    Synthetic = 3,
    Uri = 4,
    MpegTsSocket = 5,
    DeckLink = 6,
};

}  // namespace facade
}  // namespace tavrin
