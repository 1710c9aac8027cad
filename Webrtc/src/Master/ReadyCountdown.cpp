#include "Webrtc/Master/ReadyCountdown.h"

namespace tavrin {
namespace webrtc {
namespace master {

bool ReadyCountdown::TryCreate(uint64_t connections, const std::function<void()>& action, ReadyCountdown* countdown,
                               std::string* error) {
    if (!action) {
        *error = "A readiness set needs an action";
        return false;
    }
    if (connections == 0) {
        *error = "A readiness set needs at least one connection";
        return false;
    }
    countdown->remainingEvents = std::make_shared<std::atomic<uint64_t>>(connections);
    countdown->action = action;
    return true;
}

IRtcPeerConnection::PlainEventHandler::InternalDelegateType ReadyCountdown::CreateListener() const {
    const ReadyCountdown copy = *this;
    return IRtcPeerConnection::PlainEventHandler::CreateEventListenerFromLambda([copy]() { copy.OnEvent(); });
}

void ReadyCountdown::OnEvent() const {
    uint64_t remaining = remainingEvents->load();
    // Counts down to 0 and no further, so events after the action leave the count alone.
    while (remaining != 0 && !remainingEvents->compare_exchange_weak(remaining, remaining - 1)) {
    }
    if (remaining == 1) {
        action();
    }
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
