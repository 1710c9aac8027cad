#pragma once

#include "Media/MpegTs/Parsing/Pes/Packet.h"

#include "Common/Memory/Buffer.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

// Writes a PES header record: the fixed part and, when present, the optional header with its PTS (low 33
// bits). A record keeps no DTS or other optional fields, so the PTS is written in its PTS-only form and
// the rest of the header data is stuffing.
class PacketWriter final {
public:
    // The bytes the record takes.
    static size_t GetSize(const Packet& packet);
    static size_t AddToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer, size_t offset);
};

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
