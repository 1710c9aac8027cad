/*
 * Keeps the text of an attribute together with its type. Equality and hash go by the text alone;
 * the type takes no part in them.
 */
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"

#include "Sdp/SdpHashing.h"
#include "Sdp/SdpPrinting.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpUnknownAttributeValue::SdpUnknownAttributeValue(SdpAttributeValueType type, boost::optional<std::string> value)
    : type_(type), value_(std::move(value)) {}

void SdpUnknownAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpUnknownAttributeValue[Value[";
    PrintOptional(*stream, value_) << "]]";
}

// An absent value and an empty one are the same here, whereas KeyEquals tells them apart.
bool SdpUnknownAttributeValue::HasValue() const {
    return value_ && !value_->empty();
}

bool SdpUnknownAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* unknown = dynamic_cast<const SdpUnknownAttributeValue*>(&other);
    return unknown != nullptr && value_ == unknown->value_;
}

std::size_t SdpUnknownAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    // Absent and empty values share a hash, which is allowed, as unequal keys may collide.
    boost::hash_combine(seed, HashText(value_ ? std::string_view(*value_) : std::string_view()));
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
