#pragma once

#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/Packet.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace mpegts {
namespace test {

inline std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes(buffer.GetSize(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(buffer.GetUInt8(i));
    }
    return bytes;
}

// The 188 bytes a packet writes.
inline std::string PacketBytes(const parsing::Packet& packet) {
    return BytesOf(**PacketHelper::TryCreatePayloadMediaData(packet, std::make_shared<memory::BufferFactory>()));
}

}  // namespace test
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
