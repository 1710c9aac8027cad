/*
 * Keeps the text of a line together with its type, and both count for equality and hash.
 */
#include "Protocol/Sdp/SdpUnknownLineValue.h"

#include "Sdp/SdpHashing.h"

namespace tavrin {
namespace protocol {
namespace sdp {

SdpUnknownLineValue::SdpUnknownLineValue(SdpLineValueType type, std::string value)
    : type_(type), value_(std::move(value)) {}

// The text of an encryption key line is masked to keep the key out of printed output; value_
// itself still holds it.
void SdpUnknownLineValue::Print(std::ostream* stream) const {
    *stream << "SdpUnknownLineValue[Type[" << type_ << "], Value["
            << (type_ == SdpLineValueType::kEncryptionKey ? "***" : value_) << "]]";
}

bool SdpUnknownLineValue::KeyEquals(const ISdpLineValue& other) const {
    const auto* line = dynamic_cast<const SdpUnknownLineValue*>(&other);
    return line != nullptr && line->type_ == type_ && line->value_ == value_;
}

// Covers the same two fields as KeyEquals, so equal lines hash alike.
std::size_t SdpUnknownLineValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, static_cast<uint8_t>(type_));
    boost::hash_combine(seed, HashText(value_));
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
