#include "Stun/TurnPermissionManager.h"

#include "Common/System/Checks.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnPermission.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnPermissionManager::TurnPermissionManager(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      permissionCreatedEvent_(eventHandlerFactory->CreateEventHandler<PermissionEvent>()),
      permissionAddedEvent_(eventHandlerFactory->CreateEventHandler<PermissionEvent>()),
      permissionRemovedEvent_(eventHandlerFactory->CreateEventHandler<PermissionEvent>()) {}

bool TurnPermissionManager::TryRegisterTurnPermission(const std::shared_ptr<TurnPermission>& permission,
                                                      std::unique_ptr<disposable::IDisposable>* registration) {
    const TurnPermissionLookupKey key(*permission);
    std::shared_ptr<TurnPermission> existing;
    if (permissions_.TryValueFor(key, &existing)) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Trying to register a permission [" << *permission << "] that is already registered");
        return false;
    }
    if (!permissions_.Insert(key, permission)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert permission [" << *permission << "] into collection");
        return false;
    }
    permissionAddedEvent_->Trigger(permission);
    *registration = disposableFactory_->CreateAnyDisposable(
        [self = shared_from_this(), permission] { self->DeregisterTurnPermission(permission); });
    return true;
}

void TurnPermissionManager::DeregisterTurnPermission(const std::shared_ptr<TurnPermission>& permission) {
    permissions_.RemoveMapping(TurnPermissionLookupKey(*permission));
    permissionRemovedEvent_->Trigger(permission);
}

bool TurnPermissionManager::TryFindTurnPermission(const TurnPermissionLookupKey& key,
                                                  std::shared_ptr<TurnPermission>* permission) const {
    return permissions_.TryValueFor(key, permission);
}

std::vector<std::shared_ptr<TurnPermission>> TurnPermissionManager::GetTurnPermissions(
    const TurnAllocation& allocation) const {
    std::vector<std::shared_ptr<TurnPermission>> found;
    permissions_.Visit([&](const TurnPermissionLookupKey& key, const std::shared_ptr<TurnPermission>& permission) {
        if (*key.allocation_ == allocation) {
            found.push_back(permission);
        }
    });
    return found;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
