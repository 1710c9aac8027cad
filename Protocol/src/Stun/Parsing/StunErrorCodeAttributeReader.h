#pragma once

#include "Common/System/InputDropCounter.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ERROR-CODE. Any code of the range RFC 5389 defines (class 3 to 6, number 0 to 99) is taken, whether
// StunErrorCodeType names it or not, so that an error response always reaches the transaction that
// waits for it with its code. A code outside that range is malformed and refused (reported, log only).
// The reason phrase is kept up to its first zero byte and to at most 1599 bytes (a longer one is
// reported and cut); its character set is not checked.
class StunErrorCodeAttributeReader final : public StunAttributeReaderBase<StunErrorCodeAttributeReader> {
public:
    static constexpr uint8_t kMinimumClass = 3;
    static constexpr uint8_t kMaximumClass = 6;
    static constexpr uint8_t kNumbersPerClass = 100;
    static constexpr size_t kMaximumMessageLength = 1599;

    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        const size_t length = StunAttributeValue::GetLength(value);
        if (length < StunErrorCodeAttribute::kFixedSize) {
            return false;
        }
        const auto reserved = StunAttributeValue::ReadInteger<uint16_t>(value, 0);
        const auto errorClass = StunAttributeValue::ReadInteger<uint8_t>(value, 2);
        const auto errorNumber = StunAttributeValue::ReadInteger<uint8_t>(value, 3);
        if (errorClass < kMinimumClass || errorClass > kMaximumClass || errorNumber >= kNumbersPerClass) {
            TAVRIN_DROP_DETAIL() << "Unable to cast value [" << errorClass * 100 + errorNumber
                                 << "] to StunErrorCodeType";
            return false;
        }
        const size_t declared = length - StunErrorCodeAttribute::kFixedSize;
        if (declared > kMaximumMessageLength) {
            TAVRIN_DROP_DETAIL() << "Error string is too long [" << declared << "], we are truncating it";
        }
        std::string message(std::min(declared, kMaximumMessageLength), '\0');
        StunAttributeValue::Read(value, StunErrorCodeAttribute::kFixedSize, message.data(), message.size());
        message.resize(std::min(message.size(), message.find('\0')));
        attribute->Make<StunErrorCodeAttribute>(reserved, errorClass, errorNumber, std::move(message));
        return true;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
