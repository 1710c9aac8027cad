#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// What stands behind a source device.
enum class SourceDeviceType : int32_t {
    Null = 0,
    Physical = 1,
    SystemOutput = 2,
    Synthetic = 3,
    Uri = 4,
    MpegTsSocket = 5,
    DeckLink = 6,
};

// The value's name; "[Unknown tavrin::media::SourceDeviceType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const SourceDeviceType& value);

}  // namespace media
}  // namespace tavrin
