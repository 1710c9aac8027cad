#include "Protocol/Sdp/SdpExtMapAttributeValue.h"

#include "Sdp/SdpPrinting.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {

SdpExtMapAttributeValue::SdpExtMapAttributeValue(const SdpExtMapAttributeValueContent& content) : content_(content) {}

SdpExtMapAttributeValue::SdpExtMapAttributeValue(SdpExtMapAttributeValueContent&& content)
    : content_(std::move(content)) {}

void SdpExtMapAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpExtMapAttributeValue[Value[" << content_.Value << "], URI[" << content_.URI << "], Direction[";
    PrintOptional(*stream, content_.Direction) << "], ExtensionAttributes[";
    PrintOptional(*stream, content_.ExtensionAttributes) << "]]";
}

bool SdpExtMapAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* extMap = dynamic_cast<const SdpExtMapAttributeValue*>(&other);
    return extMap != nullptr && extMap->content_.Value == content_.Value;
}

std::size_t SdpExtMapAttributeValue::KeyHash() const {
    std::size_t seed = 0;
    boost::hash_combine(seed, content_.Value);
    return seed;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
