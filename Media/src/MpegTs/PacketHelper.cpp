/*
 * Serializes a packet structure into a newly created buffer the size of one transport packet.
 */
#include "Media/MpegTs/PacketHelper.h"

#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/PacketWriter.h"

namespace tavrin {
namespace media {
namespace mpegts {

boost::optional<std::shared_ptr<memory::Buffer>> PacketHelper::TryCreatePayloadMediaData(
    const parsing::Packet& packet, const std::shared_ptr<const memory::BufferFactory>& bufferFactory) {
    constexpr size_t kSize = parsing::PacketReader::kPacketSize;
    auto buffer = bufferFactory->CreateBuffer(kSize, bufferFactory->CalculateBufferCapacity(kSize));
    // Receivers cut the stream at a fixed packet size, so a result of any other length is refused
    // instead of sent.
    if (parsing::PacketWriter::AddToBuffer(packet, buffer, 0) != kSize) {
        return boost::none;
    }
    return buffer;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
