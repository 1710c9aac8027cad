#include "Rtp/Parsing/RtpHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

system::InputDropCounter truncatedDrops("rtp-truncated");

}  // namespace

bool RtpHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& view, RtpHeader* header) const {
    if (view.GetSize() < RtpHeader::kLength) {
        TAVRIN_DROP_INPUT(truncatedDrops) << "Unable to read header from buffer that is too small";
        return false;
    }
    uint8_t bytes[RtpHeader::kLength];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, 0, sizeof(bytes));
    header->firstByte = bytes[0];
    header->secondByte = bytes[1];
    header->sequenceNumber = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
    header->timestamp = static_cast<uint32_t>(bytes[4]) << 24 | static_cast<uint32_t>(bytes[5]) << 16 |
                        static_cast<uint32_t>(bytes[6]) << 8 | bytes[7];
    header->ssrc = static_cast<uint32_t>(bytes[8]) << 24 | static_cast<uint32_t>(bytes[9]) << 16 |
                   static_cast<uint32_t>(bytes[10]) << 8 | bytes[11];
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
