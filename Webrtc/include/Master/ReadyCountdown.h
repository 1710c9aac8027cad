#pragma once

#include "Webrtc/IRtcPeerConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace master {

// The state the readiness listeners of one set share: the events still to come before the action
// runs, and the action. Each listener holds a copy; the action runs once, on the thread of the event
// that brings the count from 1 to 0.
struct ReadyCountdown {
    std::shared_ptr<std::atomic<uint64_t>> remainingEvents;
    std::function<void()> action;

    // False, with the reason in *error, for an empty action or a set of no connections: such a set
    // could only fail later, from an event.
    static bool TryCreate(uint64_t connections, const std::function<void()>& action, ReadyCountdown* countdown,
                          std::string* error);

    // The listener to register on each connection of the set; it always stays registered.
    IRtcPeerConnection::PlainEventHandler::InternalDelegateType CreateListener() const;

    void OnEvent() const;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
