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
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
