/*
 * Makes the x-playout-delay interval a distinct type over the shared interval base, so it cannot
 * be mixed up with the playout data timeout.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericIntervalAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of x-playout-delay.
class SdpXPlayoutDelayAttributeValue final
    : public SdpGenericIntervalAttributeValueBase<SdpXPlayoutDelayAttributeValue,
                                                  SdpAttributeValueType::kXPlayoutDelay> {
public:
    // Plain text that does not follow a rename of the class.
    static constexpr const char* kClassName = "SdpXPlayoutDelayAttributeValue";

    using SdpGenericIntervalAttributeValueBase::SdpGenericIntervalAttributeValueBase;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
