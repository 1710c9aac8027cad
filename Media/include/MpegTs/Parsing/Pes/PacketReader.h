#pragma once

#include "Media/MpegTs/Parsing/Pes/Packet.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
struct PresentationTimestampRolloverCounter;
namespace pes {

// Reads the PES header at byte 0; *position becomes its size, where the elementary stream bytes begin.
class PacketReader final {
public:
    static boost::optional<Packet> TryParse(
        const std::shared_ptr<const memory::IBuffer>& buffer, size_t* position,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter);
    // The same at byte offset of the buffer, for readers that hold the packet and take no slice.
    static boost::optional<Packet> TryParseAt(
        const memory::IBuffer& buffer, size_t offset, size_t* position,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter);
    // The same from the size bytes at bytes, for readers that hold the packet's bytes at one address.
    static boost::optional<Packet> TryParseFrom(
        const uint8_t* bytes, size_t size, size_t* position,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter);
};

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
