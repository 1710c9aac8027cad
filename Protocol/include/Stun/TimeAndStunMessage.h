#pragma once

#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/StunMessageTime.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// A tracked request as a match hands it back: when it was sent, and the message.
struct TimeAndStunMessage {
    TimeAndStunMessage(const StunMessageTime& time, const std::shared_ptr<parsing::StunMessage>& message)
        : time(time), message(message) {}

    StunMessageTime time;
    std::shared_ptr<parsing::StunMessage> message;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
