#include "Protocol/Stun/Parsing/StunAttributeHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

bool StunAttributeHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& bytes,
                                        StunAttributeHeader* header) const {
    if (bytes.GetSize() < StunAttributeHeader::kSize) {
        return false;
    }
    uint8_t raw[StunAttributeHeader::kSize];
    memory::Buffer2ViewAccessor::ReadBytes(bytes, raw, 0, sizeof(raw));
    *header = StunAttributeHeader(memory::NetworkByteOrder::Read<uint16_t>(raw),
                                  memory::NetworkByteOrder::Read<uint16_t>(raw + 2));
    return true;
}

bool StunAttributeHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& bytes,
                                        std::shared_ptr<StunAttributeHeader>* header) const {
    StunAttributeHeader read(0, 0);
    if (!TryRead(bytes, &read)) {
        return false;
    }
    if (*header != nullptr && header->use_count() == 1) {
        **header = read;
    } else {
        *header = std::make_shared<StunAttributeHeader>(read);
    }
    return true;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
