#include "Protocol/Sdp/SdpXOriginToolAttributeValue.h"

#include "Sdp/SdpHashing.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXOriginToolAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXOriginToolAttributeValue[Name[" << content_.Name << "], Version[" << content_.Version << "]]";
}

bool SdpXOriginToolAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* tool = dynamic_cast<const SdpXOriginToolAttributeValue*>(&other);
    return tool != nullptr && tool->content_.Name == content_.Name;
}

std::size_t SdpXOriginToolAttributeValue::KeyHash() const {
    return HashText(content_.Name);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
