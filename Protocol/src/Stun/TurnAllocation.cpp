#include "Stun/TurnAllocation.h"

#include "Stun/TurnConnection.h"
#include "Stun/TurnTransaction.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnAllocation::TurnAllocation(const std::shared_ptr<TurnConnection>& connection,
                               const parsing::ProtocolType& protocolType,
                               const std::shared_ptr<const tavrin::threading::FutureFactory>& futureFactory,
                               const std::shared_ptr<const disposable::DisposableFactory>&)
    : connection_(connection), protocolType_(protocolType), successPromise_(futureFactory->CreatePromise<void>("")) {}

void TurnAllocation::Print(std::ostream* stream) const {
    *stream << "TurnAllocation[TurnConnection=" << *connection_ << ", Nonce=" << (nonce_ ? *nonce_ : "N/A") << "]";
}

bool TurnAllocation::operator==(const TurnAllocation& other) const {
    return !(*connection_ < *other.connection_) && !(*other.connection_ < *connection_);
}

size_t TurnAllocation::hash_value() const {
    return connection_->hash_value();
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
