#pragma once

#include <cstdint>
#include <ostream>
#include <set>

namespace tavrin {
namespace protocol {
namespace rtp {

// Packets found missing on the receive path of MediaSsrc, by extended packet identifier.
struct Nack {
    uint32_t MediaSsrc = 0;
    std::set<uint64_t> PacketIdentifiers;
};

inline bool operator==(const Nack& a, const Nack& b) {
    return a.MediaSsrc == b.MediaSsrc && a.PacketIdentifiers == b.PacketIdentifiers;
}

inline std::ostream& operator<<(std::ostream& stream, const Nack& nack) {
    stream << "Nack[MediaSsrc=" << nack.MediaSsrc << ", PacketIdentifiers=";
    const char* separator = "";
    for (const uint64_t identifier : nack.PacketIdentifiers) {
        stream << separator << identifier;
        separator = ", ";
    }
    return stream << "]";
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
