/*
 * Prints, compares and hashes an msid-semantic value; only the semantic is the key.
 */
#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"

#include "Sdp/SdpHashing.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpMsidSemanticAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpMsidSemanticAttributeValue[MsidSemantic[" << content_.MsidSemantic << "], MsidList[";
    const char* separator = "";
    for (const auto& identifier : content_.MsidList) {
        *stream << separator << identifier;
        separator = ", ";
    }
    *stream << "]]";
}

// MsidList is left out, so two values with one semantic and different lists count as equal here;
// KeyHash must leave it out as well.
bool SdpMsidSemanticAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* semantic = dynamic_cast<const SdpMsidSemanticAttributeValue*>(&other);
    return semantic != nullptr && semantic->content_.MsidSemantic == content_.MsidSemantic;
}

std::size_t SdpMsidSemanticAttributeValue::KeyHash() const {
    return HashText(content_.MsidSemantic);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
