/*
 * Prints a connection line value and compares it by kind, not by content.
 */
#include "Protocol/Sdp/SdpConnectionLineValue.h"

#include "Sdp/SdpPrinting.h"

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpConnectionLineValue::Print(std::ostream* stream) const {
    *stream << "SdpConnectionLineValue[NetworkType[" << content_.NetworkType << "], AddressType["
            << content_.AddressType << "], ConnectionAddress[" << content_.ConnectionAddress << "], TimeToLive[";
    PrintOptional(*stream, content_.TimeToLive) << "], NumberOfAddresses[";
    PrintOptional(*stream, content_.NumberOfAddresses) << "]]";
}

// The content is not looked at: any two connection values are equal, even with different
// addresses, and a value of another type is not.
bool SdpConnectionLineValue::KeyEquals(const ISdpLineValue& other) const {
    return dynamic_cast<const SdpConnectionLineValue*>(&other) != nullptr;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
