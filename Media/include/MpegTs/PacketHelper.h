#pragma once

#include "Media/MpegTs/Parsing/Packet.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

class PacketHelper final {
public:
    // The packet's 188 bytes in a buffer of their own; none when the record does not make 188 bytes.
    static boost::optional<std::shared_ptr<memory::Buffer>> TryCreatePayloadMediaData(
        const parsing::Packet& packet, const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    // The continuity counter after value: 0 to 15, then 0 again.
    static uint8_t IncrementContinuityCounterValue(uint8_t value) { return static_cast<uint8_t>((value + 1) & 0xF); }
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
