#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The media section identifier of attribute mid.
class SdpMidAttributeValue final : public SdpGenericSingleAttributeValueBase<SdpMidAttributeValue, std::string,
                                                                             SdpAttributeValueType::kMid, false, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    void Print(std::ostream* stream) const override { *stream << "SdpMidAttributeValue[Mid=" << Content() << "]"; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
