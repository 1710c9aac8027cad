#include "Rtp/Fec/FecHeaderWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

namespace {

void Write16(uint8_t* destination, uint16_t value) {
    destination[0] = static_cast<uint8_t>(value >> 8);
    destination[1] = static_cast<uint8_t>(value);
}

}  // namespace

size_t FecHeaderWriter::WriteToBuffer(const FecPacketHeader& header, uint8_t* destination,
                                      FecHeaderWriteOption option) const {
    destination[0] = header.flags;
    destination[1] = header.markerAndPayloadTypeRecovery;
    Write16(destination + 2, header.sequenceNumberBase);
    Write16(destination + 4, static_cast<uint16_t>(header.timestampRecovery >> 16));
    Write16(destination + 6, static_cast<uint16_t>(header.timestampRecovery));
    Write16(destination + 8, header.lengthRecovery);
    if (option != FecHeaderWriteOption::kIncludeLevel0Header) {
        return FecPacketHeader::kFecHeaderSize;
    }
    Write16(destination + 10, header.protectionLength);
    const size_t maskBytes = header.HasLongMask() ? 6 : 2;
    for (size_t index = 0; index < maskBytes; ++index) {
        destination[12 + index] = static_cast<uint8_t>(header.mask >> (56 - 8 * index));
    }
    return 12 + maskBytes;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
