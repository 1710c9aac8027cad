#include "Stun/TurnPermissionPingManager.h"

#include "Common/Logging/LogStatement.h"
#include "Stun/TurnCreatePermissionHandler.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnPermissionManager.h"

namespace tavrin {
namespace protocol {
namespace stun {

constexpr std::chrono::microseconds TurnPermissionPingManager::kRefreshInterval;

std::shared_ptr<TurnPermissionPingManager> TurnPermissionPingManager::CreateTurnPermissionPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
    const std::shared_ptr<TurnPermissionManager>& permissionManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger) {
    auto manager = std::make_shared<TurnPermissionPingManager>(socket, createPermissionHandler, permissionManager,
                                                               timerFactory, logger);
    manager->Initialize();
    return manager;
}

TurnPermissionPingManager::TurnPermissionPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
    const std::shared_ptr<TurnPermissionManager>& permissionManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      turnCreatePermissionHandler_(createPermissionHandler),
      turnPermissionManager_(permissionManager),
      timerFactory_(timerFactory),
      logger_(logger) {}

TurnPermissionPingManager::~TurnPermissionPingManager() {
    for (const auto& entry : timersByPermission_) {
        EndPinging(entry.first, entry.second);
    }
}

void TurnPermissionPingManager::Initialize() {
    const std::weak_ptr<TurnPermissionPingManager> weakSelf = shared_from_this();
    disposables_.AddDisposable(turnPermissionManager_->GetPermissionAddedEvent()->AddListener(
        [weakSelf](const std::shared_ptr<TurnPermission>& permission) {
            const auto self = weakSelf.lock();
            if (self != nullptr) {
                self->TurnPermissionAdded(permission);
            }
            return self != nullptr;
        },
        ""));
    disposables_.AddDisposable(turnPermissionManager_->GetPermissionRemovedEvent()->AddListener(
        [weakSelf](const std::shared_ptr<TurnPermission>& permission) {
            const auto self = weakSelf.lock();
            if (self != nullptr) {
                self->TurnPermissionRemoved(permission);
            }
            return self != nullptr;
        },
        ""));
}

void TurnPermissionPingManager::TurnPermissionAdded(const std::shared_ptr<TurnPermission>& permission) {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "Begin pinging connection [" << *permission << "]";
    const auto timer = timerFactory_->CreateTimer(kRefreshInterval, kRefreshInterval,
                                                  "TurnPermissionPingManager::TurnPermissionAdded::timer");
    const std::weak_ptr<TurnPermissionPingManager> weakSelf = shared_from_this();
    timer->RegisterTimeoutHandler([weakSelf, permission](const std::shared_ptr<environment::ITimer>& fired) {
        TimerHandler(weakSelf, permission, fired);
    });
    timer->Start();
    std::shared_ptr<environment::ITimer> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& slot = timersByPermission_[permission];
        replaced = std::move(slot);
        slot = timer;
    }
    if (replaced != nullptr) {
        replaced->Stop();
    }
}

void TurnPermissionPingManager::TurnPermissionRemoved(const std::shared_ptr<TurnPermission>& permission) {
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto entry = timersByPermission_.find(permission);
        if (entry == timersByPermission_.end()) {
            return;
        }
        timer = entry->second;
        timersByPermission_.erase(entry);
    }
    EndPinging(permission, timer);
}

void TurnPermissionPingManager::RefreshCreatePermissionRequest(const std::shared_ptr<TurnPermission>& permission) {
    const std::weak_ptr<TurnPermissionPingManager> weakSelf = shared_from_this();
    socket_->Dispatch(
        [weakSelf, permission] {
            if (const auto self = weakSelf.lock()) {
                self->turnCreatePermissionHandler_->SendCreatePermissionRequest(permission, self->socket_);
            }
        },
        "void tavrin::protocol::stun::TurnPermissionPingManager::RefreshCreatePermissionRequest(const "
        "std::shared_ptr<TurnPermission> &)");
}

void TurnPermissionPingManager::TimerHandler(const std::weak_ptr<TurnPermissionPingManager>& weakSelf,
                                             const std::shared_ptr<TurnPermission>& permission,
                                             const std::shared_ptr<environment::ITimer>&) {
    if (const auto self = weakSelf.lock()) {
        self->RefreshCreatePermissionRequest(permission);
    }
}

void TurnPermissionPingManager::EndPinging(const std::shared_ptr<TurnPermission>& permission,
                                           const std::shared_ptr<environment::ITimer>& timer) {
    if (timer->IsStopped()) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "End pinging connection [" << *permission << "]";
    timer->Stop();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
