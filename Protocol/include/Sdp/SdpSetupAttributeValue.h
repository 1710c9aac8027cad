#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"
#include "Protocol/Sdp/SdpSetupAttributeRoleType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The DTLS connection role of attribute setup; it may stand at session level too (RFC 4145).
class SdpSetupAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpSetupAttributeValue, SdpSetupAttributeRoleType,
                                                SdpAttributeValueType::kSetup, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override { *stream << "SdpSetupAttributeValue[Setup=" << Content() << "]"; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
