/*
 * Declares an object that ties two changing sets together: the allocations of a socket and the
 * remote endpoints of its candidates. Notifications about either set arrive at private handlers,
 * which share the lists of candidates, pending allocations and active allocations, and a map from
 * allocation to timer. Timer ticks enter through a static handler that knows the object only
 * weakly. Set-up is a private step apart from the constructor, because shared_from_this works only
 * once a shared_ptr owns the object.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IEndpoint.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IFutureContinuation.h"
#include "Common/Threading/ISharedFuture.h"
#include "Protocol/Stun/ITurnCandidateSource.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

// Forward declarations are enough here, as these types appear only behind shared pointers and
// references; a source file that calls into them needs their own headers.
class TurnAllocation;
class TurnAllocationManager;
class TurnMessageHandler;
class TurnRefreshHandler;
class TurnServerManager;

// Puts the allocations of one TURN transport socket to use: a granted allocation is reported to the
// server manager, refreshed every 60 s and connected to every remote candidate, and reported again
// when it is granted again at other addresses; one that could not be made is reported as a discovery
// failure. Refreshes and data connections run on the socket's dispatcher; the mutex guards the
// manager's sets, which events of several threads change.
class TurnAllocationPingManager : public std::enable_shared_from_this<TurnAllocationPingManager> {
public:
    // Held in microseconds: 60000000 / 1000000 = 60 s. A new value has to be given in the same
    // unit.
    static constexpr std::chrono::microseconds kRefreshInterval{60000000};

    // Also takes a disposable factory, which the constructor does not; anything that needs it has
    // to be made outside the constructor.
    static std::shared_ptr<TurnAllocationPingManager> CreateTurnAllocationPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
        const std::shared_ptr<TurnMessageHandler>& messageHandler,
        const std::shared_ptr<TurnServerManager>& serverManager,
        const std::shared_ptr<TurnAllocationManager>& allocationManager,
        const std::shared_ptr<ITurnCandidateSource>& candidateSource,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // No shared_ptr owns the object while this runs, so nothing in here may call shared_from_this
    // or hand out a weak pointer to the object.
    TurnAllocationPingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                              const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
                              const std::shared_ptr<TurnMessageHandler>& messageHandler,
                              const std::shared_ptr<TurnServerManager>& serverManager,
                              const std::shared_ptr<TurnAllocationManager>& allocationManager,
                              const std::shared_ptr<ITurnCandidateSource>& candidateSource,
                              const std::shared_ptr<network::ITimerFactory>& timerFactory,
                              const std::shared_ptr<logging::Logger>& logger);
    ~TurnAllocationPingManager();
    // Declaring the copy operations deleted also keeps the compiler from generating moves, so the
    // object stays at one address for the callbacks that refer to it.
    TurnAllocationPingManager(const TurnAllocationPingManager&) = delete;
    TurnAllocationPingManager& operator=(const TurnAllocationPingManager&) = delete;

private:
    void Initialize();
    void StunConnectionCandidateAdded(const std::shared_ptr<network::IEndpoint>& candidate);
    void StunConnectionCandidateRemoved(const std::shared_ptr<network::IEndpoint>& candidate);
    void TurnAllocationAdded(const std::shared_ptr<TurnAllocation>& allocation);
    void TurnAllocationRemoved(const std::shared_ptr<TurnAllocation>& allocation);
    void TurnAllocationSuccess(const std::shared_ptr<TurnAllocation>& allocation);
    void TurnAllocationFailure(const std::shared_ptr<TurnAllocation>& allocation);
    void TurnAllocationAddressesChanged(const std::shared_ptr<TurnAllocation>& allocation);
    // Tells the server manager (and so ICE) the allocation's relayed and mapped addresses.
    void SignalAddresses(const std::shared_ptr<TurnAllocation>& allocation);
    // Covers one candidate and one allocation per call, so joining two allocations to three
    // candidates takes six calls.
    void InitiateTurnDataConnection(const std::shared_ptr<network::IEndpoint>& candidate,
                                    const std::shared_ptr<TurnAllocation>& allocation);
    void RefreshTurnAllocation(const std::shared_ptr<TurnAllocation>& allocation);
    // Static with a weak pointer because the manager owns its timers through timersByAllocation_:
    // a strong reference inside a timer's callback would close a cycle and keep both alive.
    static void TimerHandler(const std::weak_ptr<TurnAllocationPingManager>& weakSelf,
                             const std::shared_ptr<TurnAllocation>& allocation,
                             const std::shared_ptr<environment::ITimer>& timer);
    void EndPinging(const std::shared_ptr<TurnAllocation>& allocation,
                    const std::shared_ptr<environment::ITimer>& timer);
    // By value (the allocation's connection).
    static bool Contains(const std::vector<std::shared_ptr<TurnAllocation>>& allocations,
                         const TurnAllocation& allocation);

    // Keeps a future together with a continuation, so that both references last as long as the
    // entry in successSubscriptions_.
    struct SuccessSubscription {
        std::shared_ptr<tavrin::threading::ISharedFuture<void>> future;
        std::shared_ptr<tavrin::threading::IFutureContinuation> continuation;
    };

    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<TurnRefreshHandler> turnRefreshHandler_;
    const std::shared_ptr<TurnMessageHandler> turnMessageHandler_;
    const std::shared_ptr<TurnServerManager> turnServerManager_;
    const std::shared_ptr<TurnAllocationManager> turnAllocationManager_;
    const std::shared_ptr<ITurnCandidateSource> candidateSource_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // The standard hash and equality of shared_ptr compare the pointer, so the key is the
    // allocation object itself. Two objects that Contains treats as equal would still get separate
    // timers here.
    std::unordered_map<std::shared_ptr<TurnAllocation>, std::shared_ptr<environment::ITimer>> timersByAllocation_;
    disposable::DisposableList disposables_;
    // Holds strong references, so an allocation stays alive until its entry is removed, even after
    // its other owners let go.
    std::vector<std::shared_ptr<TurnAllocation>> activeAllocations_;
    std::vector<std::shared_ptr<TurnAllocation>> pendingAllocations_;
    std::vector<std::shared_ptr<network::IEndpoint>> stunConnectionCandidates_;
    std::vector<SuccessSubscription> successSubscriptions_;
    // Recursive, so a handler that already holds the lock can call another one that takes it on
    // the same thread. Declared last, it is destroyed first: nothing may lock it once the members
    // are being torn down.
    std::recursive_mutex mutex_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
