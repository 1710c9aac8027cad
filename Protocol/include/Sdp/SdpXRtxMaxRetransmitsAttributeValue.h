#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The largest number of retransmission requests per packet: x-rtx-max-retransmits.
class SdpXRtxMaxRetransmitsAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXRtxMaxRetransmitsAttributeValue, unsigned long,
                                                SdpAttributeValueType::kXRtxMaxRetransmits, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override {
        *stream << "SdpXRtxMaxRetransmitsAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
