/*
 * Wraps the minimum frame count for FEC encoding as a single-value attribute; storage and access
 * come from the base.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The frame count of attribute x-fec-minimum-frames-to-encode.
class SdpXFecMinimumFramesToEncodeAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXFecMinimumFramesToEncodeAttributeValue, unsigned long,
                                                SdpAttributeValueType::kXFecMinimumFramesToEncode, true, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // A count of 3 prints as "SdpXFecMinimumFramesToEncodeAttributeValue[Value=3]", provided the
    // stream is in its default decimal mode.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXFecMinimumFramesToEncodeAttributeValue[Value=" << Content() << "]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
