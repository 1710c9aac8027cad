#pragma once

#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/StunMessageTime.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// One request the tracker holds.
struct StunMessageInfo {
    StunMessageTime GetTime() const { return time; }

    StunMessageTime time;
    std::shared_ptr<parsing::StunMessage> message;
    // Counted as lost (once) when unanswered past the lost threshold; still matched if answered later.
    bool lost = false;
    parsing::StunTransactionId transactionId{};
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
