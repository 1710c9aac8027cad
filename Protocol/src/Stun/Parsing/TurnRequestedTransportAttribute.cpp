#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

network::ProtocolType TurnRequestedTransportAttribute::ConvertProtocolType(const ProtocolType& protocol) {
    TAVRIN_CHECK(protocol == ProtocolType::kUdp, "Unsupported protocol type [" << protocol << "]");
    return network::ProtocolType::kUdp;
}

void TurnRequestedTransportAttribute::Print(std::ostream* stream) const {
    *stream << kClassName << "[protocol=" << protocol_ << ", rffu=" << rffu_ << "]";
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
