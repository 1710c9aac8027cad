/*
 * Prints a packet type as readable text for logs and messages.
 */
#include "Media/MpegTs/PacketType.h"

namespace tavrin {
namespace media {
namespace mpegts {

std::ostream& operator<<(std::ostream& stream, const PacketType& type) {
    switch (type) {
        case PacketType::kProgramSpecificInformation:
            return stream << "PSI packet";
        case PacketType::kElementaryStream:
            return stream << "Elementary stream packet";
        case PacketType::kNull:
            return stream << "Null packet";
    }
    // Reached by a value outside the enumerators, for example one cast from an integer; it is
    // printed as its number.
    return stream << "[Unknown tavrin::media::mpegts::PacketType=" << static_cast<int>(type) << "]";
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
