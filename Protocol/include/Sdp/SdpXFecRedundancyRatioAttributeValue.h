/*
 * Wraps the FEC redundancy ratio as a single floating-point attribute value.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The FEC redundancy ratio of attribute x-fec-redundancy-ratio.
class SdpXFecRedundancyRatioAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXFecRedundancyRatioAttributeValue, double,
                                                SdpAttributeValueType::kXFecRedundancyRatio, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // A stream's default precision is six significant digits, so 0.123456789 prints as 0.123457;
    // the text is no exact copy of the value.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXFecRedundancyRatioAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
