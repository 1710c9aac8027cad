#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnCreatePermissionHandler;
class TurnPermission;
class TurnPermissionManager;

// Renews every permission of one TURN transport socket with a CreatePermission every 60 s (permissions
// last 300 s, RFC 5766 section 8), from 60 s after it was added until it is removed. The requests are
// sent on the socket's dispatcher; the mutex guards the timers.
class TurnPermissionPingManager : public std::enable_shared_from_this<TurnPermissionPingManager> {
public:
    static constexpr std::chrono::microseconds kRefreshInterval{60000000};

    static std::shared_ptr<TurnPermissionPingManager> CreateTurnPermissionPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
        const std::shared_ptr<TurnPermissionManager>& permissionManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    TurnPermissionPingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                              const std::shared_ptr<TurnCreatePermissionHandler>& createPermissionHandler,
                              const std::shared_ptr<TurnPermissionManager>& permissionManager,
                              const std::shared_ptr<network::ITimerFactory>& timerFactory,
                              const std::shared_ptr<logging::Logger>& logger);
    ~TurnPermissionPingManager();
    TurnPermissionPingManager(const TurnPermissionPingManager&) = delete;
    TurnPermissionPingManager& operator=(const TurnPermissionPingManager&) = delete;

private:
    void Initialize();
    void TurnPermissionAdded(const std::shared_ptr<TurnPermission>& permission);
    void TurnPermissionRemoved(const std::shared_ptr<TurnPermission>& permission);
    void RefreshCreatePermissionRequest(const std::shared_ptr<TurnPermission>& permission);
    static void TimerHandler(const std::weak_ptr<TurnPermissionPingManager>& weakSelf,
                             const std::shared_ptr<TurnPermission>& permission,
                             const std::shared_ptr<environment::ITimer>& timer);
    void EndPinging(const std::shared_ptr<TurnPermission>& permission,
                    const std::shared_ptr<environment::ITimer>& timer);

    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<TurnCreatePermissionHandler> turnCreatePermissionHandler_;
    const std::shared_ptr<TurnPermissionManager> turnPermissionManager_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::unordered_map<std::shared_ptr<TurnPermission>, std::shared_ptr<environment::ITimer>> timersByPermission_;
    disposable::DisposableList disposables_;
    std::mutex mutex_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
