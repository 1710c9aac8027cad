/*
 * Wraps the word of an x-reliable-transport line as a string enum over
 * XReliableTransportValueType; the base stores it and hands it out through Content, and this class
 * adds only the printed form.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/XReliableTransportValueType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The transport wish of attribute x-reliable-transport.
class SdpXReliableTransportAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXReliableTransportAttributeValue,
                                                SdpStringEnum<XReliableTransportValueType>,
                                                SdpAttributeValueType::kXReliableTransport, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // The inner bracket pair is written here too, hence the double closing bracket.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXReliableTransportAttributeValue[Value[" << Content() << "]]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
