/*
 * Serialises the header fields that FEC protects into 10 bytes in network byte order. Write fills
 * the array, and XorInto folds the same bytes into a running XOR.
 */
#include "Rtp/Fec/HeaderBitStringWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

void HeaderBitStringWriter::Write(const pipeline::Payload& payload, uint64_t mediaDataSize,
                                  uint8_t (&bits)[HeaderRecoveryBitStream::kSize]) {
    const pipeline::rtp::RtpPayloadInfo& info = payload.GetPayloadInfo().GetRtpInfo();
    const uint16_t sequenceNumber = payload.GetRtpSequenceNumber();
    const auto timestamp = static_cast<uint32_t>(payload.GetRtpTimeStamp());
    // Keeps the low 16 bits, as the field is two bytes wide; 1200 is stored as 0x04, 0xB0.
    const auto length = static_cast<uint16_t>(mediaDataSize);
    // An unpadded packet with an extension and two contributing sources gives 0x80 | 0x10 | 2 =
    // 0x92.
    bits[0] = static_cast<uint8_t>(0x80 | (info.padding ? 0x20 : 0) | (info.extensionHeaderSize != 0 ? 0x10 : 0) |
                                   (info.contributingSrcCount & 0x0f));
    // With the marker set and payload type 96 this is 0x80 | 0x60 = 0xE0.
    bits[1] = static_cast<uint8_t>((payload.GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 0x80 : 0) |
                                   (info.type & 0x7f));
    bits[2] = static_cast<uint8_t>(sequenceNumber >> 8);
    bits[3] = static_cast<uint8_t>(sequenceNumber);
    bits[4] = static_cast<uint8_t>(timestamp >> 24);
    bits[5] = static_cast<uint8_t>(timestamp >> 16);
    bits[6] = static_cast<uint8_t>(timestamp >> 8);
    bits[7] = static_cast<uint8_t>(timestamp);
    bits[8] = static_cast<uint8_t>(length >> 8);
    bits[9] = static_cast<uint8_t>(length);
}

void HeaderBitStringWriter::XorInto(const pipeline::Payload& payload, uint64_t mediaDataSize,
                                    uint8_t (&bits)[HeaderRecoveryBitStream::kSize]) {
    // Write assigns instead of XORing, so it needs a separate array; writing into bits would lose
    // what has been accumulated.
    uint8_t own[HeaderRecoveryBitStream::kSize];
    Write(payload, mediaDataSize, own);
    for (size_t index = 0; index < HeaderRecoveryBitStream::kSize; ++index) {
        bits[index] ^= own[index];
    }
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
