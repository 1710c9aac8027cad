#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace mpegts {

// What the packets of one PID carry.
enum class PacketType : uint8_t {
    kProgramSpecificInformation = 0,
    kElementaryStream = 1,
    kNull = 3,
};

std::ostream& operator<<(std::ostream& stream, const PacketType& type);

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
