#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Stun/Parsing/StunTypes.h"
#include "Stun/TurnPermission.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes permissions. Immutable: any thread.
class TurnPermissionFactory {
public:
    explicit TurnPermissionFactory(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : disposableFactory_(disposableFactory) {}

    std::shared_ptr<TurnPermission> CreateTurnPermission(const std::shared_ptr<TurnAllocation>& allocation,
                                                         const parsing::StunMappedAddress& mappedAddress) const {
        return std::make_shared<TurnPermission>(allocation, mappedAddress, disposableFactory_);
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
