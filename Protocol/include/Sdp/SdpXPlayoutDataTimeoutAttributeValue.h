/*
 * Gives the x-playout-data-timeout interval a type of its own, while its constructors and the rest
 * of its behaviour come from the shared interval base.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericIntervalAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of x-playout-data-timeout.
class SdpXPlayoutDataTimeoutAttributeValue final
    : public SdpGenericIntervalAttributeValueBase<SdpXPlayoutDataTimeoutAttributeValue,
                                                  SdpAttributeValueType::kXPlayoutDataTimeout> {
public:
    // Public, so that the base can reach it through its template argument.
    static constexpr const char* kClassName = "SdpXPlayoutDataTimeoutAttributeValue";

    using SdpGenericIntervalAttributeValueBase::SdpGenericIntervalAttributeValueBase;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
