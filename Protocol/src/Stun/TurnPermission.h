#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Stun/Parsing/StunTypes.h"
#include "Protocol/Stun/TurnRequestState.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocation;
class TurnTransaction;

// A permission for one peer IP address on one allocation (RFC 5766, section 8). No lock: written and
// read on the TURN transport socket's dispatcher.
class TurnPermission : public system::IPrintable, public std::enable_shared_from_this<TurnPermission> {
public:
    TurnPermission(const std::shared_ptr<TurnAllocation>& allocation,
                   const parsing::StunMappedAddress& remoteMappedAddress,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    const std::shared_ptr<TurnAllocation>& GetAllocation() const { return allocation_; }
    const parsing::StunMappedAddress& GetRemoteMappedAddress() const { return remoteMappedAddress_; }
    disposable::DisposableList& GetDisposables() { return disposables_; }
    TurnRequestState GetState() const { return state_; }
    void SetState(TurnRequestState state) { state_ = state; }
    bool GetCreatedAnnounced() const { return createdAnnounced_; }
    void SetCreatedAnnounced(bool announced) { createdAnnounced_ = announced; }
    // The outstanding CreatePermission transaction.
    std::shared_ptr<TurnTransaction>& Transaction() { return transaction_; }
    unsigned& ChallengeCount() { return challengeCount_; }

    // "TurnPermission[TurnAllocation=..., RemoteMappedAddress=...]"
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<TurnAllocation> allocation_;
    const parsing::StunMappedAddress remoteMappedAddress_;
    disposable::DisposableList disposables_;
    TurnRequestState state_ = TurnRequestState::Unset;
    bool createdAnnounced_ = false;
    std::shared_ptr<TurnTransaction> transaction_;
    unsigned challengeCount_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
