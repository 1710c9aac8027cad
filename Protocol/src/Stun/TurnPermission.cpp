#include "Stun/TurnPermission.h"

#include "Stun/TurnAllocation.h"
#include "Stun/TurnTransaction.h"

namespace tavrin {
namespace protocol {
namespace stun {

TurnPermission::TurnPermission(const std::shared_ptr<TurnAllocation>& allocation,
                               const parsing::StunMappedAddress& remoteMappedAddress,
                               const std::shared_ptr<const disposable::DisposableFactory>&)
    : allocation_(allocation), remoteMappedAddress_(remoteMappedAddress) {}

void TurnPermission::Print(std::ostream* stream) const {
    *stream << "TurnPermission[TurnAllocation=" << *allocation_ << ", RemoteMappedAddress=" << remoteMappedAddress_
            << "]";
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
