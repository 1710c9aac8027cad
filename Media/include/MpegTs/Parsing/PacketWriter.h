#pragma once

#include "Media/MpegTs/Parsing/Packet.h"

#include "Common/Memory/Buffer.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// Writes one packet record into the 188 bytes of a transport packet. A PSI packet is its header, its
// section and 0xFF up to 188 bytes; an elementary stream or null packet must already hold what makes
// 188 bytes. The count returned is 188 for a complete packet; any other means a malformed record.
class PacketWriter final {
public:
    static size_t AddToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer, size_t offset);
    // What follows the header of an elementary stream packet: adaptation field, the PES header when the
    // record has one, then the payloads.
    static size_t AddElementaryStreamPacketToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer,
                                                    size_t offset);
    // What follows the header of a null packet: its payloads.
    static size_t AddNullPacketToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer,
                                        size_t offset);
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
