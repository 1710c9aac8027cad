#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Network/SocketId.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/IceCredentials.h"

#include <cstddef>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// One TURN transport socket associated with one TURN server: the account, the socket, the pair of
// server and local endpoint, and the realm the server announced. Equivalence (ordering and hash) is
// by credentials and server endpoint only. No lock: its realm is written and read on the TURN
// transport socket's dispatcher.
class TurnConnection : public system::IPrintable, public std::enable_shared_from_this<TurnConnection> {
public:
    TurnConnection(const sdp::IceCredentials& credentials, const network::SocketId& socketId,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    const sdp::IceCredentials& GetCredentials() const { return credentials_; }
    const network::SocketId& GetSocketId() const { return socketId_; }
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& GetAddressPair() const { return addressPair_; }
    const boost::optional<std::string>& GetRealm() const { return realm_; }
    void SetRealm(const std::string& realm) { realm_ = realm; }
    disposable::DisposableList& GetDisposables() { return disposables_; }

    // The long-term credential key of RFC 5389 (section 15.4): MD5(user ":" realm ":" password); empty
    // without a realm.
    std::string GetLongTermKey() const;

    // "TurnConnection[RemoteEndpoint=..., LocalEndpoint=..., RemoteUserName=...]": never the password.
    void Print(std::ostream* stream) const override;
    bool operator<(const TurnConnection& other) const;
    // Of the credentials and the server endpoint, computed once: every received message looks it up.
    size_t hash_value() const { return hash_; }

private:
    size_t CalculateHash() const;

    const sdp::IceCredentials credentials_;
    const network::SocketId socketId_;
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_;
    const size_t hash_;
    disposable::DisposableList disposables_;
    boost::optional<std::string> realm_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
