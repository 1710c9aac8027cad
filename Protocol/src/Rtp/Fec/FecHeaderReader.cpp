#include "Rtp/Fec/FecHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

namespace {

uint16_t Read16(const uint8_t* data) {
    return static_cast<uint16_t>(data[0] << 8 | data[1]);
}

uint32_t Read32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
           static_cast<uint32_t>(data[2]) << 8 | data[3];
}

}  // namespace

bool FecHeaderReader::TryRead(const uint8_t* data, size_t size, FecPacketHeader* header) {
    if (size < FecPacketHeader::kFecHeaderSize) {
        return false;
    }
    FecPacketHeader result;
    result.flags = data[0];
    result.markerAndPayloadTypeRecovery = data[1];
    result.sequenceNumberBase = Read16(data + 2);
    result.timestampRecovery = Read32(data + 4);
    result.lengthRecovery = Read16(data + 8);
    result.rolloverSequenceNumberBase = result.sequenceNumberBase;
    if (size >= result.GetSizeWithLevel0Header()) {
        result.protectionLength = Read16(data + 10);
        if (result.HasLongMask()) {
            uint64_t mask = 0;
            for (size_t index = 0; index < 6; ++index) {
                mask = mask << 8 | data[12 + index];
            }
            result.mask = mask << 16;
        } else {
            result.mask = static_cast<uint64_t>(Read16(data + 12)) << 48;
        }
    }
    *header = result;
    return true;
}

bool FecHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& view, FecPacketHeader* header) const {
    uint8_t bytes[FecPacketHeader::kFecHeaderSize + FecPacketHeader::kLongLevel0HeaderSize];
    const size_t size = std::min(view.GetSize(), sizeof(bytes));
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, size);
    return TryRead(bytes, size, header);
}

bool FecHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& view,
                              std::shared_ptr<FecPacketHeader>* header) const {
    FecPacketHeader result;
    if (!TryRead(view, &result)) {
        return false;
    }
    *header = std::make_shared<FecPacketHeader>(result);
    return true;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
