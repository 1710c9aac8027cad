/*
 * Holds the content of one crypto attribute, prints it with the key masked, and compares it by
 * tag. KeyEquals and KeyHash both use the tag alone, so they must be changed together.
 */
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"

#include "Sdp/SdpPrinting.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpCryptoAttributeValue::SdpCryptoAttributeValue(SdpCryptoAttributeValueContent content)
    : content_(std::move(content)) {}

void SdpCryptoAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpCryptoAttributeValue[Tag[" << content_.Tag << "], CryptoSuite[" << content_.CryptoSuite << "]";
    // KeyAndSalt is secret and is printed as "***"; keep it so when adding fields. Null entries
    // are skipped.
    for (const auto& keyParam : content_.KeyParams) {
        if (!keyParam) {
            continue;
        }
        *stream << ", KeyParam[KeyMethod[" << keyParam->KeyMethod << "], KeyAndSalt[***], Lifetime[";
        PrintOptional(*stream, keyParam->Lifetime) << "], Mki[";
        PrintOptional(*stream, keyParam->Mki) << "], Length[";
        PrintOptional(*stream, keyParam->Length) << "]]";
    }
    *stream << "]";
}

// Two values with the same tag are equal even when their suites or keys differ.
bool SdpCryptoAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* crypto = dynamic_cast<const SdpCryptoAttributeValue*>(&other);
    return crypto != nullptr && crypto->content_.Tag == content_.Tag;
}

std::size_t SdpCryptoAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, content_.Tag);
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
