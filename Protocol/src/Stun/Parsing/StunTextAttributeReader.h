#pragma once

#include "Stun/Parsing/StunAttributeReaderBase.h"
#include "Stun/Parsing/StunAttributeValue.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// A value that is a byte string of any length, 0 included, taken as it is.
template <typename Attribute>
class StunTextAttributeReader : public StunAttributeReaderBase<StunTextAttributeReader<Attribute>> {
public:
    // USERNAME's longest (RFC 5389, section 15.3).
    static constexpr size_t kStackTextSize = 513;

    template <typename Value>
    bool Read(const std::shared_ptr<StunAttributeHeader>& /*header*/, const Value& value,
              const StunTransactionId& /*transactionId*/, const StunAttributeSink* attribute) const {
        if constexpr (std::is_constructible<Attribute, std::string_view>::value) {
            // Through the stack, so that an attribute that keeps short texts inline allocates nothing.
            const size_t length = StunAttributeValue::GetLength(value);
            if (length <= kStackTextSize) {
                char bytes[kStackTextSize];
                StunAttributeValue::Read(value, 0, bytes, length);
                attribute->Make<Attribute>(std::string_view(bytes, length));
                return true;
            }
        }
        attribute->Make<Attribute>(StunAttributeValue::ReadText(value));
        return true;
    }
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
