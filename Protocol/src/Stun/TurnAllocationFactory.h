#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Protocol/Stun/Parsing/ProtocolType.h"
#include "Stun/TurnAllocation.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

// Makes allocations, each with its success promise. Immutable: any thread.
class TurnAllocationFactory {
public:
    TurnAllocationFactory(const std::shared_ptr<const tavrin::threading::FutureFactory>& futureFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : futureFactory_(futureFactory), disposableFactory_(disposableFactory) {}

    std::shared_ptr<TurnAllocation> CreateTurnAllocation(const std::shared_ptr<TurnConnection>& connection,
                                                         const parsing::ProtocolType& protocolType) const {
        return std::make_shared<TurnAllocation>(connection, protocolType, futureFactory_, disposableFactory_);
    }

private:
    const std::shared_ptr<const tavrin::threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
