/*
 * Ties the x-rtx-retry-timeout attribute type to the shared interval base, which supplies the
 * constructors and the handling of the interval.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericIntervalAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of x-rtx-retry-timeout.
class SdpXRtxRetryTimeoutAttributeValue final
    : public SdpGenericIntervalAttributeValueBase<SdpXRtxRetryTimeoutAttributeValue,
                                                  SdpAttributeValueType::kXRtxRetryTimeout> {
public:
    // Has to be changed by hand when the class is renamed.
    static constexpr const char* kClassName = "SdpXRtxRetryTimeoutAttributeValue";

    using SdpGenericIntervalAttributeValueBase::SdpGenericIntervalAttributeValueBase;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
