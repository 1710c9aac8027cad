#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The ICE password of attribute ice-pwd; its printer never writes it.
class SdpIcePasswordAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpIcePasswordAttributeValue, std::string,
                                                SdpAttributeValueType::kIcePwd, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override { *stream << "SdpIcePasswordAttributeValue[Password[***]]"; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
