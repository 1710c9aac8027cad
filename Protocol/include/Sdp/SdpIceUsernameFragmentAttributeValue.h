#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The ICE user name fragment of attribute ice-ufrag.
class SdpIceUsernameFragmentAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpIceUsernameFragmentAttributeValue, std::string,
                                                SdpAttributeValueType::kIceUfrag, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override {
        *stream << "SdpIceUsernameFragmentAttributeValue[UsernameFragment[" << Content() << "]]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
