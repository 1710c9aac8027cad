#pragma once

#include "Protocol/Crypto/SrtpCryptoKey.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace crypto {

// The master keys of one DTLS-SRTP association: the local key protects what this side sends (its own
// write key), the remote key checks and decrypts what the peer sends. Immutable and shared.
class SrtpCryptoKeyPair {
public:
    SrtpCryptoKeyPair(std::shared_ptr<const SrtpCryptoKey> localKey, std::shared_ptr<const SrtpCryptoKey> remoteKey)
        : localKey_(std::move(localKey)), remoteKey_(std::move(remoteKey)) {}

    const std::shared_ptr<const SrtpCryptoKey>& GetLocalKey() const { return localKey_; }
    const std::shared_ptr<const SrtpCryptoKey>& GetRemoteKey() const { return remoteKey_; }

private:
    const std::shared_ptr<const SrtpCryptoKey> localKey_;
    const std::shared_ptr<const SrtpCryptoKey> remoteKey_;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
