/*
 * Models an attribute whose presence is its whole message; the base class supplies the attribute
 * behaviour and this class adds only the printed form.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericEmptyAttributeValueBase.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The flag x-enable-transcoding.
class SdpXEnableTranscodingAttributeValue final
    : public SdpGenericEmptyAttributeValueBase<SdpXEnableTranscodingAttributeValue,
                                               SdpAttributeValueType::kXEnableTranscoding, true, true> {
public:
    // The brackets stay empty because a flag has no content.
    void Print(std::ostream* stream) const override { *stream << "SdpXEnableTranscodingAttributeValue[]"; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
