#include "Protocol/Stun/Parsing/StunHeaderReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/InputDropCounter.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

system::InputDropCounter unknownMethodDrops("stun-unknown-method");
system::InputDropCounter unreadableHeaderDrops("stun-unreadable-header");

}  // namespace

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
        TAVRIN_DROP_INPUT(unknownMethodDrops) << "Stun message type [" << messageType << "] is unrecognized";
        return false;
    }
    StunTransactionId transactionId;
    std::copy(raw + 8, raw + StunHeader::kSize, transactionId.begin());
    *header = std::make_shared<StunHeader>(messageType, messageLength, magicCookie, transactionId);
    // RFC 5389, section 6: the cookie is fixed and the length counts whole 4-byte words.
    if (magicCookie != StunHeader::kMagicCookie || messageLength % 4 != 0) {
        // The caller logs it, with the bytes it came in.
        unreadableHeaderDrops.CountOnly();
        return false;
    }
    return true;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
