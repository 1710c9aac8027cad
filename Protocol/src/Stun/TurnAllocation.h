#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Protocol/Stun/Parsing/ProtocolType.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorRelayedAddressAttribute.h"
#include "Protocol/Stun/TurnRequestState.h"

#include <cstddef>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnConnection;
class TurnTransaction;

// The relayed-transport allocation requested over one connection: the server's nonce, the addresses
// of the success response, the request state and the promise settled by the Allocate transaction.
// Equality and hash are its connection's. No lock: written and read on the TURN transport socket's
// dispatcher.
class TurnAllocation : public system::IPrintable, public std::enable_shared_from_this<TurnAllocation> {
public:
    TurnAllocation(const std::shared_ptr<TurnConnection>& connection, const parsing::ProtocolType& protocolType,
                   const std::shared_ptr<const tavrin::threading::FutureFactory>& futureFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    const std::shared_ptr<TurnConnection>& GetConnection() const { return connection_; }
    const parsing::ProtocolType& GetProtocolType() const { return protocolType_; }
    const std::shared_ptr<tavrin::threading::IPromise<void>>& GetSuccessPromise() const { return successPromise_; }
    disposable::DisposableList& GetDisposables() { return disposables_; }
    const boost::optional<std::string>& GetNonce() const { return nonce_; }
    void SetNonce(const std::string& nonce) { nonce_ = nonce; }
    const boost::optional<std::shared_ptr<parsing::StunXorMappedAddressAttribute>>& GetMappedAddress() const {
        return mappedAddress_;
    }
    void SetMappedAddress(const std::shared_ptr<parsing::StunXorMappedAddressAttribute>& address) {
        mappedAddress_ = address;
    }
    const boost::optional<std::shared_ptr<parsing::TurnXorRelayedAddressAttribute>>& GetRelayedAddress() const {
        return relayedAddress_;
    }
    void SetRelayedAddress(const std::shared_ptr<parsing::TurnXorRelayedAddressAttribute>& address) {
        relayedAddress_ = address;
    }
    TurnRequestState GetState() const { return state_; }
    void SetState(TurnRequestState state) { state_ = state; }

    // The outstanding Allocate and Refresh transactions, kept here for the response checks.
    std::shared_ptr<TurnTransaction>& AllocateTransaction() { return allocateTransaction_; }
    std::shared_ptr<TurnTransaction>& RefreshTransaction() { return refreshTransaction_; }
    // How many challenges (401, 438) in a row the Allocate transaction has answered.
    unsigned& ChallengeCount() { return challengeCount_; }

    // "TurnAllocation[TurnConnection=..., Nonce=...]" with "N/A" for a missing nonce.
    void Print(std::ostream* stream) const override;
    bool operator==(const TurnAllocation& other) const;
    bool operator!=(const TurnAllocation& other) const { return !(*this == other); }
    size_t hash_value() const;

private:
    const std::shared_ptr<TurnConnection> connection_;
    const parsing::ProtocolType protocolType_;
    const std::shared_ptr<tavrin::threading::IPromise<void>> successPromise_;
    disposable::DisposableList disposables_;
    boost::optional<std::string> nonce_;
    boost::optional<std::shared_ptr<parsing::StunXorMappedAddressAttribute>> mappedAddress_;
    boost::optional<std::shared_ptr<parsing::TurnXorRelayedAddressAttribute>> relayedAddress_;
    TurnRequestState state_ = TurnRequestState::Unset;
    std::shared_ptr<TurnTransaction> allocateTransaction_;
    std::shared_ptr<TurnTransaction> refreshTransaction_;
    unsigned challengeCount_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
