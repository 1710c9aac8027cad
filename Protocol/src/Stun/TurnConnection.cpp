/*
 * Derives the values by which a connection is authenticated, printed, ordered and hashed. The hash
 * is worked out once at construction from fields that never change, while the key is computed anew
 * on each call because the realm can be set later.
 */
#include "Stun/TurnConnection.h"

#include "Common/Crypto/Md5Calculator.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// hash_ is declared after credentials_ and addressPair_, so both are ready when CalculateHash
// reads them; moving it ahead of them would hash unset members.
TurnConnection::TurnConnection(const sdp::IceCredentials& credentials, const network::SocketId& socketId,
                               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                               const std::shared_ptr<const disposable::DisposableFactory>&)
    : credentials_(credentials), socketId_(socketId), addressPair_(addressPair), hash_(CalculateHash()) {}

std::string TurnConnection::GetLongTermKey() const {
    if (!realm_) {
        return {};
    }
    const std::string text = credentials_.username + ":" + *realm_ + ":" + credentials_.password;
    unsigned char digest[tavrin::crypto::Md5Calculator::kOutputLength];
    tavrin::crypto::Md5Calculator().CalculateMd5(text.data(), text.size(), digest);
    // Returns the 16 raw digest bytes, not hex text. The explicit size matters, since a zero byte
    // may occur anywhere in them.
    return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

void TurnConnection::Print(std::ostream* stream) const {
    *stream << "TurnConnection[RemoteEndpoint=" << *addressPair_->GetRemoteEndpoint()
            << ", LocalEndpoint=" << *addressPair_->GetLocalEndpoint() << ", RemoteUserName=" << credentials_.username
            << "]";
}

bool TurnConnection::operator<(const TurnConnection& other) const {
    if (!(credentials_ == other.credentials_)) {
        return credentials_ < other.credentials_;
    }
    const auto& remote = *addressPair_->GetRemoteEndpoint();
    const auto& otherRemote = *other.addressPair_->GetRemoteEndpoint();
    if (remote == otherRemote) {
        return false;
    }
    return remote < otherRemote;
}

// Has to cover the same fields as operator<, so connections that differ only in local endpoint or
// socket id hash alike.
size_t TurnConnection::CalculateHash() const {
    size_t seed = 0;
    boost::hash_combine(seed, sdp::hash_value(credentials_));
    const auto& remote = *addressPair_->GetRemoteEndpoint();
    size_t endpoint = 0;
    boost::hash_combine(endpoint, remote.GetIpAddress()->ToString());
    boost::hash_combine(endpoint, remote.GetPort().GetValue());
    boost::hash_combine(endpoint, static_cast<int>(remote.GetProtocol()));
    boost::hash_combine(seed, endpoint);
    return seed;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
