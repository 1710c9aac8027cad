#pragma once

#include "Protocol/Sdp/SdpGenericEmptyAttributeValueBase.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The flag x-disable-stun: STUN is switched off for the section or session.
class SdpXDisableStunAttributeValue final
    : public SdpGenericEmptyAttributeValueBase<SdpXDisableStunAttributeValue, SdpAttributeValueType::kXDisableStun,
                                               true, true> {
public:
    void Print(std::ostream* stream) const override { *stream << "SdpXDisableStunAttributeValue[]"; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
