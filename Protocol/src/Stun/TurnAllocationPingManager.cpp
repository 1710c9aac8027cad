#include "Stun/TurnAllocationPingManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Network/IpAddressPortPair.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureContinuation.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAllocationManager.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnMessageHandler.h"
#include "Stun/TurnRefreshHandler.h"
#include "Stun/TurnServerManager.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace stun {

constexpr std::chrono::microseconds TurnAllocationPingManager::kRefreshInterval;

std::shared_ptr<TurnAllocationPingManager> TurnAllocationPingManager::CreateTurnAllocationPingManager(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
    const std::shared_ptr<TurnMessageHandler>& messageHandler, const std::shared_ptr<TurnServerManager>& serverManager,
    const std::shared_ptr<TurnAllocationManager>& allocationManager,
    const std::shared_ptr<ITurnCandidateSource>& candidateSource,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&, const std::shared_ptr<logging::Logger>& logger) {
    auto manager =
        std::make_shared<TurnAllocationPingManager>(socket, refreshHandler, messageHandler, serverManager,
                                                    allocationManager, candidateSource, timerFactory, logger);
    manager->Initialize();
    return manager;
}

TurnAllocationPingManager::TurnAllocationPingManager(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                     const std::shared_ptr<TurnRefreshHandler>& refreshHandler,
                                                     const std::shared_ptr<TurnMessageHandler>& messageHandler,
                                                     const std::shared_ptr<TurnServerManager>& serverManager,
                                                     const std::shared_ptr<TurnAllocationManager>& allocationManager,
                                                     const std::shared_ptr<ITurnCandidateSource>& candidateSource,
                                                     const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                                     const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      turnRefreshHandler_(refreshHandler),
      turnMessageHandler_(messageHandler),
      turnServerManager_(serverManager),
      turnAllocationManager_(allocationManager),
      candidateSource_(candidateSource),
      timerFactory_(timerFactory),
      logger_(logger) {}

TurnAllocationPingManager::~TurnAllocationPingManager() {
    for (const auto& entry : timersByAllocation_) {
        EndPinging(entry.first, entry.second);
    }
}

void TurnAllocationPingManager::Initialize() {
    const std::weak_ptr<TurnAllocationPingManager> weakSelf = shared_from_this();
    disposables_.AddDisposable(candidateSource_->RegisterCandidateAddedAndRemovedHandlers(
        [weakSelf](const std::shared_ptr<network::IEndpoint>& candidate) {
            if (const auto self = weakSelf.lock()) {
                self->StunConnectionCandidateAdded(candidate);
            }
        },
        [weakSelf](const std::shared_ptr<network::IEndpoint>& candidate) {
            if (const auto self = weakSelf.lock()) {
                self->StunConnectionCandidateRemoved(candidate);
            }
        }));
    disposables_.AddDisposable(turnAllocationManager_->GetAllocationAddedEvent()->AddListener(
        [weakSelf](const std::shared_ptr<TurnAllocation>& allocation) {
            const auto self = weakSelf.lock();
            if (self != nullptr) {
                self->TurnAllocationAdded(allocation);
            }
            return self != nullptr;
        },
        ""));
    // A lost allocation granted again at other addresses: ICE makes its relay candidate anew.
    disposables_.AddDisposable(turnMessageHandler_->GetAllocationAddressesChangedEvent()->AddListener(
        [weakSelf](const std::shared_ptr<TurnAllocation>& allocation) {
            const auto self = weakSelf.lock();
            if (self != nullptr) {
                self->TurnAllocationAddressesChanged(allocation);
            }
            return self != nullptr;
        },
        ""));
    disposables_.AddDisposable(turnAllocationManager_->GetAllocationRemovedEvent()->AddListener(
        [weakSelf](const std::shared_ptr<TurnAllocation>& allocation) {
            const auto self = weakSelf.lock();
            if (self != nullptr) {
                self->TurnAllocationRemoved(allocation);
            }
            return self != nullptr;
        },
        ""));
}

bool TurnAllocationPingManager::Contains(const std::vector<std::shared_ptr<TurnAllocation>>& allocations,
                                         const TurnAllocation& allocation) {
    return std::any_of(allocations.begin(), allocations.end(),
                       [&allocation](const std::shared_ptr<TurnAllocation>& entry) { return *entry == allocation; });
}

void TurnAllocationPingManager::StunConnectionCandidateAdded(const std::shared_ptr<network::IEndpoint>& candidate) {
    std::vector<std::shared_ptr<TurnAllocation>> active;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& known : stunConnectionCandidates_) {
            if (*known == *candidate) {
                return;
            }
        }
        stunConnectionCandidates_.push_back(candidate);
        active = activeAllocations_;
    }
    for (const auto& allocation : active) {
        InitiateTurnDataConnection(candidate, allocation);
    }
}

void TurnAllocationPingManager::StunConnectionCandidateRemoved(const std::shared_ptr<network::IEndpoint>& candidate) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    stunConnectionCandidates_.erase(
        std::remove_if(stunConnectionCandidates_.begin(), stunConnectionCandidates_.end(),
                       [&candidate](const std::shared_ptr<network::IEndpoint>& known) { return *known == *candidate; }),
        stunConnectionCandidates_.end());
}

void TurnAllocationPingManager::TurnAllocationAdded(const std::shared_ptr<TurnAllocation>& allocation) {
    SuccessSubscription subscription;
    subscription.future = allocation->GetSuccessPromise()->GetFuture()->Share();
    const std::weak_ptr<TurnAllocationPingManager> weakSelf = shared_from_this();
    const std::weak_ptr<tavrin::threading::ISharedFuture<void>> weakFuture = subscription.future;
    subscription.continuation = std::make_shared<tavrin::threading::FutureContinuation>(
        [weakSelf, weakFuture, allocation]() -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            const auto future = weakFuture.lock();
            if (self == nullptr || future == nullptr) {
                return nullptr;
            }
            bool succeeded = false;
            try {
                future->Visit(tavrin::threading::ResultVisitor<void>::kDefault);
                succeeded = true;
            } catch (const std::exception&) {
            }
            if (succeeded) {
                self->TurnAllocationSuccess(allocation);
            } else {
                self->TurnAllocationFailure(allocation);
            }
            return nullptr;
        });
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!Contains(pendingAllocations_, *allocation)) {
            pendingAllocations_.push_back(allocation);
        }
        successSubscriptions_.push_back(subscription);
    }
    subscription.future->AddContinuation(subscription.continuation);
}

void TurnAllocationPingManager::TurnAllocationRemoved(const std::shared_ptr<TurnAllocation>& allocation) {
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Gone for good: no data connections over it, no late success handling.
        const auto same = [&allocation](const std::shared_ptr<TurnAllocation>& entry) { return entry == allocation; };
        activeAllocations_.erase(std::remove_if(activeAllocations_.begin(), activeAllocations_.end(), same),
                                 activeAllocations_.end());
        pendingAllocations_.erase(std::remove_if(pendingAllocations_.begin(), pendingAllocations_.end(), same),
                                  pendingAllocations_.end());
        const auto entry = timersByAllocation_.find(allocation);
        if (entry == timersByAllocation_.end()) {
            return;
        }
        timer = entry->second;
        timersByAllocation_.erase(entry);
    }
    EndPinging(allocation, timer);
}

void TurnAllocationPingManager::TurnAllocationSuccess(const std::shared_ptr<TurnAllocation>& allocation) {
    std::vector<std::shared_ptr<network::IEndpoint>> candidates;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto pending = std::find(pendingAllocations_.begin(), pendingAllocations_.end(), allocation);
        if (pending == pendingAllocations_.end()) {
            // Removed meanwhile.
            return;
        }
        pendingAllocations_.erase(pending);
        activeAllocations_.push_back(allocation);
        candidates = stunConnectionCandidates_;
    }
    for (const auto& candidate : candidates) {
        InitiateTurnDataConnection(candidate, allocation);
    }
    SignalAddresses(allocation);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "Begin pinging connection [" << *allocation << "]";
    const auto timer = timerFactory_->CreateTimer(kRefreshInterval, kRefreshInterval,
                                                  "TurnAllocationPingManager::TurnAllocationSuccess::timer");
    const std::weak_ptr<TurnAllocationPingManager> weakSelf = shared_from_this();
    timer->RegisterTimeoutHandler([weakSelf, allocation](const std::shared_ptr<environment::ITimer>& fired) {
        TimerHandler(weakSelf, allocation, fired);
    });
    timer->Start();
    std::shared_ptr<environment::ITimer> replaced;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto& slot = timersByAllocation_[allocation];
        replaced = std::move(slot);
        slot = timer;
    }
    if (replaced != nullptr) {
        replaced->Stop();
    }
}

void TurnAllocationPingManager::SignalAddresses(const std::shared_ptr<TurnAllocation>& allocation) {
    const auto& relayed = allocation->GetRelayedAddress();
    const auto& mapped = allocation->GetMappedAddress();
    TAVRIN_DEBUG_ASSERT(relayed, "Unable to get relayed address from allocation [" << *allocation << "]");
    TAVRIN_DEBUG_ASSERT(mapped, "Unable to get mapped address from allocation [" << *allocation << "]");
    if (relayed && mapped) {
        const auto& relayedAddress = (*relayed)->GetMappedAddress();
        const auto& mappedAddress = (*mapped)->GetMappedAddress();
        turnServerManager_->SignalServerAddressDiscovery(
            allocation->GetConnection()->GetAddressPair(),
            parsing::StunUtilities::ConvertIpAddress(relayedAddress.family, relayedAddress.address),
            network::Port(relayedAddress.port),
            parsing::TurnRequestedTransportAttribute::ConvertProtocolType(allocation->GetProtocolType()),
            parsing::StunUtilities::ConvertIpAddress(mappedAddress.family, mappedAddress.address),
            network::Port(mappedAddress.port));
    }
}

void TurnAllocationPingManager::TurnAllocationAddressesChanged(const std::shared_ptr<TurnAllocation>& allocation) {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Reported once its first grant was; a removed allocation is not reported again.
        if (std::find(activeAllocations_.begin(), activeAllocations_.end(), allocation) == activeAllocations_.end()) {
            return;
        }
    }
    SignalAddresses(allocation);
}

void TurnAllocationPingManager::TurnAllocationFailure(const std::shared_ptr<TurnAllocation>& allocation) {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (std::find(pendingAllocations_.begin(), pendingAllocations_.end(), allocation) ==
            pendingAllocations_.end()) {
            return;
        }
    }
    turnServerManager_->SignalServerAddressDiscoveryFailure(allocation->GetConnection()->GetAddressPair());
}

void TurnAllocationPingManager::InitiateTurnDataConnection(const std::shared_ptr<network::IEndpoint>& candidate,
                                                           const std::shared_ptr<TurnAllocation>& allocation) {
    const std::weak_ptr<TurnAllocationPingManager> weakSelf = shared_from_this();
    socket_->Dispatch(
        [weakSelf, candidate, allocation] {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return;
            }
            std::unique_ptr<disposable::IDisposable> registration;
            self->turnMessageHandler_->InitiateTurnDataConnection(
                self->socket_, allocation->GetConnection()->GetAddressPair(),
                network::IpAddressPortPair(candidate->GetIpAddress(), candidate->GetPort()), &registration);
            self->disposables_.AddDisposable(std::move(registration));
        },
        "void tavrin::protocol::stun::TurnAllocationPingManager::InitiateTurnDataConnection(const "
        "std::shared_ptr<StunConnectionCandidate> &, const std::shared_ptr<TurnAllocation> &)");
}

void TurnAllocationPingManager::RefreshTurnAllocation(const std::shared_ptr<TurnAllocation>& allocation) {
    const std::weak_ptr<TurnAllocationPingManager> weakSelf = shared_from_this();
    socket_->Dispatch(
        [weakSelf, allocation] {
            if (const auto self = weakSelf.lock()) {
                self->turnRefreshHandler_->SendRefreshRequest(allocation, self->socket_);
            }
        },
        "void tavrin::protocol::stun::TurnAllocationPingManager::RefreshTurnAllocation(const "
        "std::shared_ptr<TurnAllocation> &)");
}

void TurnAllocationPingManager::TimerHandler(const std::weak_ptr<TurnAllocationPingManager>& weakSelf,
                                             const std::shared_ptr<TurnAllocation>& allocation,
                                             const std::shared_ptr<environment::ITimer>&) {
    if (const auto self = weakSelf.lock()) {
        self->RefreshTurnAllocation(allocation);
    }
}

void TurnAllocationPingManager::EndPinging(const std::shared_ptr<TurnAllocation>& allocation,
                                           const std::shared_ptr<environment::ITimer>& timer) {
    if (timer->IsStopped()) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "End pinging connection [" << *allocation << "]";
    timer->Stop();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
