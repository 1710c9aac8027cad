#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocation;
class TurnConnection;

// The allocations of one TURN transport socket by connection, matched by value (credentials and
// server endpoint). Any thread; events are raised on the registering thread with no lock held.
class TurnAllocationManager : public std::enable_shared_from_this<TurnAllocationManager> {
public:
    using AllocationEvent = event::EventHandler<const std::shared_ptr<TurnAllocation>&>;

    // By value: the pointee's hash, 0 for none; equal when neither orders before the other.
    struct ConnectionHash {
        size_t operator()(const std::shared_ptr<TurnConnection>& connection) const;
    };
    struct ConnectionEquals {
        bool operator()(const std::shared_ptr<TurnConnection>& a, const std::shared_ptr<TurnConnection>& b) const;
    };

    TurnAllocationManager(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    bool TryRegisterTurnAllocation(const std::shared_ptr<TurnAllocation>& allocation,
                                   std::unique_ptr<disposable::IDisposable>* registration);
    void DeregisterTurnAllocation(const std::shared_ptr<TurnAllocation>& allocation);
    bool TryGetTurnAllocation(const std::shared_ptr<TurnConnection>& connection,
                              std::shared_ptr<TurnAllocation>* allocation) const;

    const std::shared_ptr<AllocationEvent>& GetAllocationAddedEvent() const { return allocationAddedEvent_; }
    const std::shared_ptr<AllocationEvent>& GetAllocationRemovedEvent() const { return allocationRemovedEvent_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<AllocationEvent> allocationAddedEvent_;
    const std::shared_ptr<AllocationEvent> allocationRemovedEvent_;
    container::ThreadsafeLookupTable<std::shared_ptr<TurnConnection>, std::shared_ptr<TurnAllocation>, ConnectionHash,
                                     ConnectionEquals>
        allocations_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
