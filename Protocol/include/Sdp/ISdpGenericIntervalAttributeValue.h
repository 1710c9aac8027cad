#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpGenericIntervalAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The values of x-playout-delay, x-playout-data-timeout, x-rtx-timeout and x-rtx-retry-timeout.
class ISdpGenericIntervalAttributeValue : public ISdpAttributeValue {
public:
    virtual SdpGenericIntervalAttributeValueContent GetContent() const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
