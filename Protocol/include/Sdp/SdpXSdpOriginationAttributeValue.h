/*
 * Wraps the word of an x-sdp-origination line as a string enum over XSdpOriginationValueType.
 * Storage and access through Content come from the base, and only the printed form is defined
 * here.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// Which component produced a media section: attribute x-sdp-origination.
class SdpXSdpOriginationAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXSdpOriginationAttributeValue,
                                                SdpStringEnum<XSdpOriginationValueType>,
                                                SdpAttributeValueType::kXSdpOrigination, false, true> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // Content sits inside a second bracket pair, so the closing text needs both brackets.
    void Print(std::ostream* stream) const override {
        *stream << "SdpXSdpOriginationAttributeValue[Value[" << Content() << "]]";
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
