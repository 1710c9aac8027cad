#include "Stun/TurnAllocationManager.h"

#include "Common/System/Checks.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnConnection.h"

namespace tavrin {
namespace protocol {
namespace stun {

size_t TurnAllocationManager::ConnectionHash::operator()(const std::shared_ptr<TurnConnection>& connection) const {
    return connection ? connection->hash_value() : 0;
}

bool TurnAllocationManager::ConnectionEquals::operator()(const std::shared_ptr<TurnConnection>& a,
                                                         const std::shared_ptr<TurnConnection>& b) const {
    if (a == b) {
        return true;
    }
    if (!a || !b) {
        return false;
    }
    return !(*a < *b) && !(*b < *a);
}

TurnAllocationManager::TurnAllocationManager(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      allocationAddedEvent_(eventHandlerFactory->CreateEventHandler<AllocationEvent>()),
      allocationRemovedEvent_(eventHandlerFactory->CreateEventHandler<AllocationEvent>()) {}

bool TurnAllocationManager::TryRegisterTurnAllocation(const std::shared_ptr<TurnAllocation>& allocation,
                                                      std::unique_ptr<disposable::IDisposable>* registration) {
    if (!allocations_.Insert(allocation->GetConnection(), allocation)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert connection [" << *allocation << "] into collection");
        return false;
    }
    allocationAddedEvent_->Trigger(allocation);
    *registration = disposableFactory_->CreateAnyDisposable(
        [self = shared_from_this(), allocation] { self->DeregisterTurnAllocation(allocation); });
    return true;
}

void TurnAllocationManager::DeregisterTurnAllocation(const std::shared_ptr<TurnAllocation>& allocation) {
    allocations_.RemoveMapping(allocation->GetConnection());
    allocationRemovedEvent_->Trigger(allocation);
}

bool TurnAllocationManager::TryGetTurnAllocation(const std::shared_ptr<TurnConnection>& connection,
                                                 std::shared_ptr<TurnAllocation>* allocation) const {
    return allocations_.TryValueFor(connection, allocation);
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
