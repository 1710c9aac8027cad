/*
 * Prints an address rule value for diagnostics: the command as text, then the addresses in their
 * listed order, separated by commas.
 */
#include "Protocol/Sdp/SdpXIpAddressRulesAttributeValue.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXIpAddressRulesAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXIpAddressRulesAttributeValue[Command=" << content_.Command << ", Addresses=";
    const char* separator = "";
    for (const auto& address : content_.Addresses) {
        *stream << separator << address;
        separator = ", ";
    }
    *stream << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
