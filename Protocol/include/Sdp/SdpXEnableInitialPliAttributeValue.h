#pragma once

#include "Protocol/Sdp/SdpBool.h"
#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// Whether an initial key-frame request is wanted: attribute x-enable-initial-pli.
class SdpXEnableInitialPliAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXEnableInitialPliAttributeValue, SdpBool,
                                                SdpAttributeValueType::kXEnableInitialPli, false, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override {
        *stream << "SdpXEnableInitialPliAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
