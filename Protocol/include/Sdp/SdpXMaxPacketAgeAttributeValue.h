#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The age limit of packets worth retransmitting, in milliseconds: x-max-packet-age.
class SdpXMaxPacketAgeAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXMaxPacketAgeAttributeValue, unsigned long,
                                                SdpAttributeValueType::kXMaxPacketAge, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override {
        *stream << "SdpXMaxPacketAgeAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
