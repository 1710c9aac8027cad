/*
 * Decodes the 10 recovered header bytes into fields and prints them for logs. The flag bytes are
 * kept raw and split by the getters.
 */
#include "Rtp/Fec/HeaderRecoveryBitStream.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

std::ostream& operator<<(std::ostream& stream, const HeaderRecoveryBitStream& bits) {
    return stream << "HeaderRecoveryBitStream["
                  << "Padding=" << (bits.GetPadding() ? 1 : 0) << ", "
                  << "Extension=" << (bits.GetExtension() ? 1 : 0) << ", "
                  << "CsrcCount=" << static_cast<unsigned>(bits.GetCsrcCount()) << ", "
                  << "Marker=" << (bits.GetMarker() ? 1 : 0) << ", "
                  << "PayloadType=" << static_cast<unsigned>(bits.GetPayloadType()) << ", "
                  << "Timestamp=" << bits.timestamp << ", "
                  << "GetBufferLength=" << bits.bufferLength << "]";
}

// Bytes 2 and 3 are skipped, so sequenceNumber stays 0.
HeaderRecoveryBitStream HeaderRecoveryBitStreamReader::Read(const uint8_t (&bytes)[HeaderRecoveryBitStream::kSize]) {
    HeaderRecoveryBitStream bits;
    bits.flags = bytes[0];
    bits.markerAndPayloadType = bytes[1];
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
    // reach the sign bit when shifted by 24.
    bits.timestamp = static_cast<uint32_t>(bytes[4]) << 24 | static_cast<uint32_t>(bytes[5]) << 16 |
                     static_cast<uint32_t>(bytes[6]) << 8 | bytes[7];
    // Big-endian: 0x04, 0xB0 gives 1200.
    bits.bufferLength = static_cast<uint16_t>(bytes[8] << 8 | bytes[9]);
    return bits;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
