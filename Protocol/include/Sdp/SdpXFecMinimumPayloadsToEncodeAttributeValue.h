/*
 * Wraps the minimum payload count for FEC encoding as an attribute of its own type, separate from
 * the frame count.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The payload count of attribute x-fec-minimum-payloads-to-encode.
class SdpXFecMinimumPayloadsToEncodeAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXFecMinimumPayloadsToEncodeAttributeValue, unsigned long,
                                                SdpAttributeValueType::kXFecMinimumPayloadsToEncode, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // The class name in the text is what distinguishes this count from the frame count, which
    // prints in the same form.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXFecMinimumPayloadsToEncodeAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
