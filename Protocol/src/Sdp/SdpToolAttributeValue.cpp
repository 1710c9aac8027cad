/*
 * Prints and compares the tool attribute, whose name and version play no part in its key.
 */
#include "Protocol/Sdp/SdpToolAttributeValue.h"

#include "Sdp/SdpPrinting.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpToolAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpToolAttributeValue[Name[" << content_.Name << "], Version[";
    PrintOptional(*stream, content_.Version) << "]]";
}

// Being of this class is enough, so KeyHash must not depend on the content either.
bool SdpToolAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    return dynamic_cast<const SdpToolAttributeValue*>(&other) != nullptr;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
