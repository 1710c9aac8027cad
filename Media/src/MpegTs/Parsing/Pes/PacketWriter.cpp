/*
 * Writes the header of a PES packet: the fixed part, then the optional part with its time stamp
 * and stuffing when the packet has one. The elementary stream bytes are not written here. GetSize
 * gives the exact size that AddToBuffer will fill, so a caller can check for room first.
 */
#include "Media/MpegTs/Parsing/Pes/PacketWriter.h"

#include "Media/MpegTs/PresentationTimestampBuilder.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

namespace {

constexpr size_t kPacketWriterFixedHeaderSize = 6;
constexpr size_t kPacketWriterOptionalHeaderSize = 3;
constexpr size_t kPacketWriterTimestampSize = PresentationTimestamp::kSize;
constexpr uint8_t kOnlyPtsIndicator = 0x80;

}  // namespace

// With an optional header and 5 bytes of header data this is 6 + 3 + 5 = 14.
size_t PacketWriter::GetSize(const Packet& packet) {
    return kPacketWriterFixedHeaderSize +
           (packet.hasOptionalHeader ? kPacketWriterOptionalHeaderSize + packet.headerDataLength : 0);
}

size_t PacketWriter::AddToBuffer(const Packet& packet, const std::shared_ptr<memory::Buffer>& buffer, size_t offset) {
    buffer->SetBytesAsIntegralType<uint8_t>(offset, 0);
    // Together with the zero byte before it, this completes the start code 00 00 01.
    buffer->SetBytesAsIntegralType<uint16_t>(offset + 1, 1);
    buffer->SetBytesAsIntegralType<uint8_t>(offset + 3, packet.streamId);
    buffer->SetBytesAsIntegralType<uint16_t>(offset + 4, packet.packetLength);
    if (!packet.hasOptionalHeader) {
        return kPacketWriterFixedHeaderSize;
    }
    // A time stamp is written only when the declared header data can hold it; otherwise it would
    // spill into the elementary bytes.
    const bool hasPts = packet.presentationTimestamp && packet.headerDataLength >= kPacketWriterTimestampSize;
    buffer->SetBytesAsIntegralType<uint8_t>(offset + 6, packet.optionalHeaderFlags);
    // The indicator follows from what is written below, not from the flags of the packet, so a
    // reader will not look for fields that are absent.
    buffer->SetBytesAsIntegralType<uint8_t>(offset + 7, hasPts ? kOnlyPtsIndicator : 0);
    buffer->SetBytesAsIntegralType<uint8_t>(offset + 8, packet.headerDataLength);
    size_t at = offset + kPacketWriterFixedHeaderSize + kPacketWriterOptionalHeaderSize;
    if (hasPts) {
        const PresentationTimestamp pts = PresentationTimestampBuilder()
                                              .WithTimeStampIn90kHzUnits(*packet.presentationTimestamp)
                                              .WithPtsDtsIndicator(PtsDtsIndicator::kOnlyPts)
                                              .Build();
        buffer->SetBytesAsIntegralType<uint8_t>(at, pts.firstBits.value);
        buffer->SetBytesAsIntegralType<uint16_t>(at + 1, pts.secondAndThirdBits.value);
        buffer->SetBytesAsIntegralType<uint16_t>(at + 3, pts.fourthAndFifthBits.value);
        at += kPacketWriterTimestampSize;
    }
    const size_t end = offset + GetSize(packet);
    // Header data beyond the time stamp becomes stuffing: a length of 8 gives 5 time stamp bytes
    // and 3 of 0xFF.
    for (; at < end; ++at) {
        buffer->SetBytesAsIntegralType<uint8_t>(at, 0xFF);
    }
    return GetSize(packet);
}

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
