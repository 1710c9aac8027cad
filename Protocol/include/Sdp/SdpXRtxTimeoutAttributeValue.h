/*
 * Same pattern as the retry timeout, but a separate type with its own attribute type, so the two
 * intervals cannot be swapped unnoticed.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericIntervalAttributeValueBase.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of x-rtx-timeout.
class SdpXRtxTimeoutAttributeValue final
    : public SdpGenericIntervalAttributeValueBase<SdpXRtxTimeoutAttributeValue, SdpAttributeValueType::kXRtxTimeout> {
public:
    // Repeats the class name as text; keep both the same.
    static constexpr const char* kClassName = "SdpXRtxTimeoutAttributeValue";

    using SdpGenericIntervalAttributeValueBase::SdpGenericIntervalAttributeValueBase;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
