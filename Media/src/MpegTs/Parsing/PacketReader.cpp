#include "Media/MpegTs/Parsing/PacketReader.h"

#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

namespace {

constexpr size_t kPesFixedHeaderSize = 6;     // start code prefix, stream id, packet length
constexpr size_t kPesOptionalHeaderSize = 3;  // marker and flags bytes, header data length
constexpr uint8_t kPcrFlag = 0x10;
constexpr size_t kPcrSize = 6;

// ISO/IEC 13818-1 2.4.3.7: the stream ids whose PES packets have no optional header.
bool HasOptionalPesHeader(uint8_t streamId) {
    switch (streamId) {
        case 0xBC:  // program stream map
        case 0xBE:  // padding stream
        case 0xBF:  // private stream 2
        case 0xF0:  // ECM
        case 0xF1:  // EMM
        case 0xF2:  // DSM-CC
        case 0xF8:  // H.222.1 type E
        case 0xFF:  // program stream directory
            return false;
        default:
            return true;
    }
}

// The size of the PES header at the start of the buffer, or none when it does not parse.
boost::optional<size_t> TryReadPesHeaderSize(const memory::IBuffer& buffer) {
    const size_t size = buffer.GetSize();
    if (size < kPesFixedHeaderSize) {
        TAVRIN_DEBUG_ASSERT(false, "PES header needs [" << kPesFixedHeaderSize << "] bytes, got [" << size << "]");
        return boost::none;
    }
    if (buffer.GetUInt8(0) != 0 || buffer.GetUInt8(1) != 0 || buffer.GetUInt8(2) != 1) {
        TAVRIN_DEBUG_ASSERT(false, "PES packet start code prefix missing");
        return boost::none;
    }
    if (!HasOptionalPesHeader(buffer.GetUInt8(3))) {
        return kPesFixedHeaderSize;
    }
    if (size < kPesFixedHeaderSize + kPesOptionalHeaderSize || (buffer.GetUInt8(6) & 0xC0) != 0x80) {
        TAVRIN_DEBUG_ASSERT(false, "PES optional header malformed or cut short in [" << size << "] bytes");
        return boost::none;
    }
    const size_t headerSize = kPesFixedHeaderSize + kPesOptionalHeaderSize + buffer.GetUInt8(8);
    if (headerSize > size) {
        TAVRIN_DEBUG_ASSERT(false, "PES header of [" << headerSize << "] bytes runs past [" << size << "]");
        return boost::none;
    }
    return headerSize;
}

}  // namespace

boost::optional<Packet> PacketReader::TryParseAsType(
    const std::shared_ptr<const memory::IBuffer>& buffer, const PacketType& packetType,
    const boost::optional<PresentationTimestampRolloverCounter*>& /*rolloverCounter*/) const {
    const size_t size = buffer->GetSize();
    if (size != kPacketSize) {
        TAVRIN_DEBUG_ASSERT(false, "Incoming buffer size [" << size << "] should be equal [" << kPacketSize << "]");
        return boost::none;
    }
    Packet packet;
    packet.packetType = packetType;
    PacketHeader& header = packet.header;
    header.syncByte = buffer->GetUInt8(0);
    if (header.syncByte != kSyncByte) {
        TAVRIN_DEBUG_ASSERT(false, "Sync byte [" << static_cast<int>(header.syncByte) << "] should be ["
                                                 << static_cast<int>(kSyncByte) << "]");
        return boost::none;
    }
    const uint8_t first = buffer->GetUInt8(1);
    header.transportErrorIndicator = (first & 0x80) != 0;
    header.payloadUnitStartIndicator = (first & 0x40) != 0;
    header.transportPriority = (first & 0x20) != 0;
    header.packetId = static_cast<uint16_t>(((first & 0x1F) << 8) | buffer->GetUInt8(2));
    const uint8_t last = buffer->GetUInt8(3);
    header.transportScramblingControl = static_cast<uint8_t>(last >> 6);
    header.adaptationFieldControl = static_cast<uint8_t>((last >> 4) & 0x3);
    header.continuityCounter = static_cast<uint8_t>(last & 0xF);

    size_t position = kHeaderSize;
    if ((header.adaptationFieldControl & 0x2) != 0) {
        const size_t adaptationFieldLength = buffer->GetUInt8(position);
        // The flags byte, when there is one, announces a PCR, which must fit in the field.
        if (adaptationFieldLength > 0 && (buffer->GetUInt8(position + 1) & kPcrFlag) != 0 &&
            adaptationFieldLength < 1 + kPcrSize) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Adaptation field of length [" << adaptationFieldLength << "] has no room for its PCR");
            return boost::none;
        }
        // A field running past the packet leaves an empty payload.
        position = std::min(position + 1 + adaptationFieldLength, kPacketSize);
    }
    if (packetType != PacketType::kElementaryStream) {
        return boost::none;
    }
    std::shared_ptr<const memory::IBuffer> payload = buffer->Slice(position, kPacketSize - position);
    if (header.payloadUnitStartIndicator) {
        const boost::optional<size_t> pesHeaderSize = TryReadPesHeaderSize(*payload);
        if (!pesHeaderSize) {
            return boost::none;
        }
        payload = payload->Slice(*pesHeaderSize, payload->GetSize() - *pesHeaderSize);
    }
    packet.payloads.emplace();
    packet.payloads->push_back(std::move(payload));
    return packet;
}

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
