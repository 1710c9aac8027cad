#include "Protocol/Stun/StunServerPingManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

constexpr std::chrono::seconds kLogThrottle{2};

}  // namespace

std::shared_ptr<StunServerPingManager> StunServerPingManager::CreateStunServerPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
    const std::shared_ptr<StunServerManager>& serverManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger) {
    auto pinger =
        std::make_shared<StunServerPingManager>(socket, handshakeHandler, serverManager, timerFactory, logger);
    pinger->Initialize();
    return pinger;
}

StunServerPingManager::StunServerPingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                             const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
                                             const std::shared_ptr<StunServerManager>& serverManager,
                                             const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                             const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      stunIceHandshakeHandler_(handshakeHandler),
      stunServerManager_(serverManager),
      timerFactory_(timerFactory),
      logger_(logger) {}

StunServerPingManager::~StunServerPingManager() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    for (const auto& entry : timers_) {
        EndPinging(entry.first, entry.second.timer);
    }
    TAVRIN_LOG(logger_, Info) << "Ending StunServerPingManager for [" << *socket_ << "]";
    subscriptions_.Dispose();
}

void StunServerPingManager::Initialize() {
    const std::weak_ptr<StunServerPingManager> weak = shared_from_this();
    subscriptions_.AddDisposable(stunServerManager_->stunServerAddedEvent->AddListener(
        StunServerManager::StunServerEvent::CreateEventListener(&StunServerPingManager::StunServerAdded, weak), ""));
    subscriptions_.AddDisposable(stunServerManager_->stunServerRemovedEvent->AddListener(
        StunServerManager::StunServerEvent::CreateEventListener(&StunServerPingManager::StunServerRemoved, weak), ""));
}

void StunServerPingManager::StunServerAdded(const std::shared_ptr<StunServer>& server) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogThrottle)
        << "Begin pinging server [" << *server << "] with socket [" << *socket_ << "]";
    auto timer = timerFactory_->CreateTimer(std::chrono::microseconds(0), kPingInterval,
                                            "StunServerPingManager::StunServerAdded::timer");
    const std::weak_ptr<StunServerPingManager> weak = shared_from_this();
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket_;
    timer->RegisterTimeoutHandler([weak, weakSocket, server](const std::shared_ptr<environment::ITimer>& expired) {
        const auto socket = weakSocket.lock();
        if (socket == nullptr) {
            return;
        }
        socket->Dispatch([weak, server, expired]() { TimerHandler(weak, server, expired); },
                         "static void tavrin::protocol::stun::StunServerPingManager::TimerHandler");
    });
    timers_[server] = ServerTimer{timer, true};
    timer->Start();
}

void StunServerPingManager::TimerHandler(const std::weak_ptr<StunServerPingManager>& pinger,
                                         const std::shared_ptr<StunServer>& server,
                                         const std::shared_ptr<environment::ITimer>& timer) {
    const auto self = pinger.lock();
    if (self == nullptr) {
        return;
    }
    const auto entry = self->timers_.find(server);
    if (entry == self->timers_.end() || !entry->second.running || entry->second.timer != timer) {
        return;
    }
    if (server->HasValidRequestResponse()) {
        self->EndPinging(server, timer);
        return;
    }
    self->stunIceHandshakeHandler_->SendBindingRequest(server, self->socket_);
}

void StunServerPingManager::EndPinging(const std::shared_ptr<StunServer>& server,
                                       const std::shared_ptr<environment::ITimer>& timer) {
    const auto entry = timers_.find(server);
    if (entry == timers_.end() || !entry->second.running) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogThrottle)
        << "End pinging server [" << *server << "] with socket [" << *socket_ << "]";
    entry->second.running = false;
    timer->Stop();
}

void StunServerPingManager::StunServerRemoved(const std::shared_ptr<StunServer>& server) {
    const std::weak_ptr<StunServerPingManager> weak = shared_from_this();
    socket_->Dispatch(
        [weak, server]() {
            const auto self = weak.lock();
            if (self == nullptr) {
                return;
            }
            TAVRIN_ASSERT_SAME_THREAD(self->threadAsserter_);
            const auto entry = self->timers_.find(server);
            if (entry == self->timers_.end()) {
                return;
            }
            self->EndPinging(server, entry->second.timer);
            self->timers_.erase(entry);
        },
        "void tavrin::protocol::stun::StunServerPingManager::StunServerRemoved(const std::shared_ptr<StunServer> &)");
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
