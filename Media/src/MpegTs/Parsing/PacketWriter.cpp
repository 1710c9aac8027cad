/*
 * Serialises one parsed MPEG-TS packet into a buffer that the caller owns. AddToBuffer lays down
 * the packet header and then picks the body by packet type: program specific information is padded
 * out to a whole packet, while elementary stream and null bodies end where their data ends. The
 * body helpers pass along a count of the bytes already placed after the header, and check each
 * payload against the room left before copying it. Nothing is kept between calls, so the offset
 * and the returned size are all that a caller needs to place packets one after another.
 */
#include "Media/MpegTs/Parsing/PacketWriter.h"

#include "Media/MpegTs/AdaptationFieldHelper.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/Pes/PacketWriter.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationWriter.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <array>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

namespace {

// The limit for everything that follows the header, adaptation field included: 188 - 4 = 184
// bytes.
constexpr size_t kRoomAfterHeader = PacketReader::kPacketSize - PacketReader::kHeaderSize;

// Stuffing for any run of a packet, written with one copy rather than byte by byte.
const std::array<uint8_t, PacketReader::kPacketSize> kPacketWriterStuffing = [] {
    std::array<uint8_t, PacketReader::kPacketSize> bytes{};
    bytes.fill(0xFF);
    return bytes;
}();

// A count of zero writes nothing, and a count above the array's size is covered in several runs.
void WriteStuffing(const std::shared_ptr<memory::Buffer>& buffer, size_t offset, size_t count) {
    for (size_t done = 0; done < count;) {
        const size_t run = std::min(count - done, kPacketWriterStuffing.size());
        buffer->CopyDataToBuffer(offset + done, kPacketWriterStuffing.data(), run);
        done += run;
    }
}

// The flags go from the most significant bit down in the order of the adaptation field syntax.
// Random access together with a clock reference gives 0x40 | 0x10 = 0x50.
uint8_t FlagsByte(const AdaptationFieldHeader& header) {
    return static_cast<uint8_t>((header.discontinuityIndicator ? 0x80 : 0) | (header.randomAccessIndicator ? 0x40 : 0) |
                                (header.elementaryStreamPriorityIndicator ? 0x20 : 0) |
                                (header.programClockReferenceFlag ? 0x10 : 0) | (header.opcrFlag ? 0x08 : 0) |
                                (header.splicingPointFlag ? 0x04 : 0) | (header.transportPrivateDataFlag ? 0x02 : 0) |
                                (header.adaptationFieldExtensionFlag ? 0x01 : 0));
}

// Returns the bytes taken, length byte included. The length is written as the field holds it, not
// worked out here, so it has to agree with what follows: a clock reference and 10 stuffing bytes
// take 1 + 1 + 6 + 10 = 18 bytes, for a length of 17.
size_t AddAdaptationFieldToBuffer(const AdaptationField& field, const std::shared_ptr<memory::Buffer>& buffer,
                                  size_t offset) {
    buffer->SetBytesAsIntegralType<uint8_t>(offset, field.header.adaptationFieldLength);
    // A length of zero means that not even the flags byte follows. This is how a field fills
    // exactly one byte.
    if (field.header.adaptationFieldLength == 0) {
        return 1;
    }
    buffer->SetBytesAsIntegralType<uint8_t>(offset + 1, FlagsByte(field.header));
    size_t written = 2;
    if (AdaptationFieldHelper::HasProgramClockReference(field)) {
        // The clock reference is six bytes, split as four and two.
        buffer->SetBytesAsIntegralType<uint32_t>(offset + written, field.programClockReference->baseUpperBits);
        buffer->SetBytesAsIntegralType<uint16_t>(offset + written + 4, field.programClockReference->lowerWord);
        written += 6;
    }
    WriteStuffing(buffer, offset + written, field.stuffingBytesCount);
    return written + field.stuffingBytesCount;
}

// The bytes of a packet read, from its view.
size_t AddPayloadViewToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer, size_t offset,
                              size_t written) {
    // No view adds nothing, and the count goes back unchanged.
    if (!packet.payload) {
        return written;
    }
    const size_t size = packet.payload->GetSize();
    // The count covers all that precedes the payload in the body, so after 100 bytes a payload of
    // 84 still fits and one of 85 does not. It is then left out whole, since copying it would run
    // into the bytes of the next packet.
    if (written + size > kRoomAfterHeader) {
        TAVRIN_DEBUG_ASSERT(false, "A payload with size [" << size << "] does not fit into MPEG-TS packet buffer");
        return written;
    }
    // The view may arrive in several pieces, so the target moves on with each one.
    size_t at = offset + written;
    packet.payload->Visit([&buffer, &at](const uint8_t* data, size_t length) {
        buffer->CopyDataToBuffer(at, data, length);
        at += length;
    });
    return written + size;
}

// Returns the running total, with the count passed in included, not just the bytes added here.
size_t AddPayloadsToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer, size_t offset,
                           size_t written) {
    if (!packet.payloads) {
        return AddPayloadViewToBuffer(packet, buffer, offset, written);
    }
    // The buffers added, then the bytes of the packet read, when there is one.
    for (const auto& payload : *packet.payloads) {
        const size_t size = payload->GetSize();
        if (written + size > kRoomAfterHeader) {
            TAVRIN_DEBUG_ASSERT(false, "A payload with size [" << size << "] does not fit into MPEG-TS packet buffer");
            // Stopping at the first buffer that does not fit also leaves out the later ones and
            // the view, so no bytes appear after a gap.
            return written;
        }
        size_t at = offset + written;
        payload->Visit([&buffer, &at](const uint8_t* data, size_t length) {
            buffer->CopyDataToBuffer(at, data, length);
            at += length;
        });
        written += size;
    }
    return AddPayloadViewToBuffer(packet, buffer, offset, written);
}

}  // namespace

// Returns the bytes written from the offset on. A result below the packet size means that the rest
// of the packet was not touched.
size_t PacketWriter::AddToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer, size_t offset) {
    const PacketHeader& header = packet.header;
    buffer->SetBytesAsIntegralType<uint8_t>(offset, header.syncByte);
    // Three flag bits sit above the 13-bit packet id; the mask keeps a larger id out of them. A
    // unit start on id 0x100 gives 0x4100.
    buffer->SetBytesAsIntegralType<uint16_t>(
        offset + 1, static_cast<uint16_t>((header.transportErrorIndicator ? 0x8000 : 0) |
                                          (header.payloadUnitStartIndicator ? 0x4000 : 0) |
                                          (header.transportPriority ? 0x2000 : 0) | (header.packetId & 0x1FFF)));
    // Two bits, two bits and four bits: not scrambled, adaptation control 3 and counter 5 give
    // 0x35.
    buffer->SetBytesAsIntegralType<uint8_t>(
        offset + 3,
        static_cast<uint8_t>(((header.transportScramblingControl & 0x3) << 6) |
                             ((header.adaptationFieldControl & 0x3) << 4) | (header.continuityCounter & 0xF)));
    const size_t body = offset + PacketReader::kHeaderSize;
    switch (packet.packetType) {
        case PacketType::kNull:
            return PacketReader::kHeaderSize + AddNullPacketToBuffer(packet, buffer, body);
        case PacketType::kElementaryStream:
            return PacketReader::kHeaderSize + AddElementaryStreamPacketToBuffer(packet, buffer, body);
        case PacketType::kProgramSpecificInformation: {
            TAVRIN_CHECK(packet.programSpecificInformation, "programSpecificInformation should be set");
            const size_t written =
                psi::ProgramSpecificInformationWriter::AddToBuffer(*packet.programSpecificInformation, buffer, body);
            // A section of 20 bytes leaves 164 to be filled with 0xFF, which section readers take
            // as the end of the sections.
            if (written < kRoomAfterHeader) {
                WriteStuffing(buffer, body + written, kRoomAfterHeader - written);
            }
            return PacketReader::kPacketSize;
        }
    }
    return PacketReader::kHeaderSize;
}

// The order is that of the stream: adaptation field, PES header, then elementary bytes.
size_t PacketWriter::AddElementaryStreamPacketToBuffer(const Packet& packet,
                                                       const std::shared_ptr<memory::Buffer>& buffer, size_t offset) {
    size_t written = packet.adaptationField ? AddAdaptationFieldToBuffer(*packet.adaptationField, buffer, offset) : 0;
    if (packet.packetizedElementaryStreamPacket) {
        const size_t size = pes::PacketWriter::GetSize(*packet.packetizedElementaryStreamPacket);
        // A PES header is not begun unless it fits whole, and the payload is then left out with
        // it.
        if (written + size > kRoomAfterHeader) {
            return written;
        }
        written += pes::PacketWriter::AddToBuffer(*packet.packetizedElementaryStreamPacket, buffer, offset + written);
    }
    // Handing on the count makes the room check include the adaptation field and the PES header.
    return AddPayloadsToBuffer(packet, buffer, offset, written);
}

// Only the payload is used here, so the body count starts at zero.
size_t PacketWriter::AddNullPacketToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer,
                                           size_t offset) {
    return AddPayloadsToBuffer(packet, buffer, offset, 0);
}

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
