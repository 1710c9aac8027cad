/*
 * Drives the periodic address requests to the STUN servers of one socket, with one timer entry per
 * server. Servers enter and leave through StunServerAdded and StunServerRemoved, TimerHandler
 * takes the expiries, and EndPinging stops the work for one server. The timer table is bound to
 * one thread, which is why expiries go through the socket's dispatcher.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Protocol/Stun/StunServerManager.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

// Asks every STUN server of one socket for its mapped address, at once and then every 3 s, until it
// answered. Expiries are handed to the socket's dispatcher.
class StunServerPingManager : public std::enable_shared_from_this<StunServerPingManager> {
public:
    // 3,000,000 microseconds are 3 s. Requests sent at 0, 3, 6 and 9 s all fall within the
    // tracker's 10 s window, so a late answer to an earlier one can still be matched.
    static constexpr std::chrono::microseconds kPingInterval{3000000};

    // Prefer this to the constructor: the disposable factory is accepted only here.
    static std::shared_ptr<StunServerPingManager> CreateStunServerPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<StunServerManager>& serverManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // Public because make_shared needs access to it. No shared_ptr owns the object yet at this
    // point, so weak_from_this cannot give a usable pointer; steps that need one belong in
    // Initialize.
    StunServerPingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
                          const std::shared_ptr<StunServerManager>& serverManager,
                          const std::shared_ptr<network::ITimerFactory>& timerFactory,
                          const std::shared_ptr<logging::Logger>& logger);
    ~StunServerPingManager();

    void Initialize();
    void StunServerAdded(const std::shared_ptr<StunServer>& server);
    void StunServerRemoved(const std::shared_ptr<StunServer>& server);
    // Static with a weak_ptr so that a pending timer does not keep the pinger alive. The pinger
    // may be gone when the timer fires, so the pointer has to be locked and checked before use.
    static void TimerHandler(const std::weak_ptr<StunServerPingManager>& pinger,
                             const std::shared_ptr<StunServer>& server,
                             const std::shared_ptr<environment::ITimer>& timer);
    void EndPinging(const std::shared_ptr<StunServer>& server, const std::shared_ptr<environment::ITimer>& timer);

private:
    // Keeps the timer together with whether it is running; a new entry starts as not running.
    struct ServerTimer {
        std::shared_ptr<environment::ITimer> timer;
        bool running = false;
    };

    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<StunIceHandshakeHandler> stunIceHandshakeHandler_;
    const std::shared_ptr<StunServerManager> stunServerManager_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    // Keyed by pointer identity, not by address: two StunServer objects for the same address would
    // get separate timers. An entry also keeps its server alive until it is erased.
    std::unordered_map<std::shared_ptr<StunServer>, ServerTimer> timers_;
    // Declared last, so it is destroyed first, while the timers and the other fields still exist.
    // Keep it last.
    disposable::DisposableList subscriptions_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
