#include "Protocol/Stun/StunMessageTime.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunMessageDuration StunMessagePingPongTime::CalculateDifference() const {
    const StunMessageDuration difference = pongTime - pingTime;
    if (difference.count() >= 0) {
        return difference;
    }
    TAVRIN_DEBUG_ASSERT(
        false, "Ping time [" << Printed(pingTime) << "] is greater than Pong time [" << Printed(pongTime) << "]");
    return StunMessageDuration(0);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
