#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Stun/TurnPermissionLookupKey.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocation;
class TurnPermission;

// The permissions of one TURN transport socket by allocation and peer IP address. Any thread; events
// are raised on the calling thread with no lock held. The created event is raised by the message
// handler when a permission is first granted.
class TurnPermissionManager : public std::enable_shared_from_this<TurnPermissionManager> {
public:
    using PermissionEvent = event::EventHandler<const std::shared_ptr<TurnPermission>&>;

    TurnPermissionManager(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    bool TryRegisterTurnPermission(const std::shared_ptr<TurnPermission>& permission,
                                   std::unique_ptr<disposable::IDisposable>* registration);
    void DeregisterTurnPermission(const std::shared_ptr<TurnPermission>& permission);
    bool TryFindTurnPermission(const TurnPermissionLookupKey& key, std::shared_ptr<TurnPermission>* permission) const;
    // The registered permissions of the allocation (by value), for installing them again.
    std::vector<std::shared_ptr<TurnPermission>> GetTurnPermissions(const TurnAllocation& allocation) const;

    const std::shared_ptr<PermissionEvent>& GetPermissionCreatedEvent() const { return permissionCreatedEvent_; }
    const std::shared_ptr<PermissionEvent>& GetPermissionAddedEvent() const { return permissionAddedEvent_; }
    const std::shared_ptr<PermissionEvent>& GetPermissionRemovedEvent() const { return permissionRemovedEvent_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<PermissionEvent> permissionCreatedEvent_;
    const std::shared_ptr<PermissionEvent> permissionAddedEvent_;
    const std::shared_ptr<PermissionEvent> permissionRemovedEvent_;
    container::ThreadsafeLookupTable<TurnPermissionLookupKey, std::shared_ptr<TurnPermission>,
                                     TurnPermissionLookupKey::Hash>
        permissions_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
