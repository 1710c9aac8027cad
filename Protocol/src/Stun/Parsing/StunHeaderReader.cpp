#include "Protocol/Stun/Parsing/StunHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

bool StunHeaderReader::TryRead(const memory::Buffer2View<const uint8_t*>& bytes,
                               std::shared_ptr<StunHeader>* header) const {
    if (bytes.GetSize() < StunHeader::kSize) {
        return false;
    }
    uint8_t raw[StunHeader::kSize];
    memory::Buffer2ViewAccessor::ReadBytes(bytes, raw, 0, sizeof(raw));
    const auto messageType = memory::NetworkByteOrder::Read<uint16_t>(raw);
    const auto messageLength = memory::NetworkByteOrder::Read<uint16_t>(raw + 2);
    const auto magicCookie = memory::NetworkByteOrder::Read<uint32_t>(raw + 4);
    // The class bits are not checked: each of the four classes goes with each method.
    if (StunHeader::DecodeMessageMethod(messageType) == StunMessageMethod::kUnknown) {
        TAVRIN_DEBUG_ASSERT(false, "Stun message type [" << messageType << "] is unrecognized");
        return false;
    }
    StunTransactionId transactionId;
    std::copy(raw + 8, raw + StunHeader::kSize, transactionId.begin());
    *header = std::make_shared<StunHeader>(messageType, messageLength, magicCookie, transactionId);
    return magicCookie == StunHeader::kMagicCookie && messageLength % 4 == 0;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
