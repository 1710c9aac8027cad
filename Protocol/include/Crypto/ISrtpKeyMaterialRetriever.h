#pragma once

#include "Protocol/Crypto/SrtpCryptoKeyPair.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace crypto {

// The SRTP profile and master keys of one finished DTLS handshake, kept in that association's DTLS
// context. Immutable; may be read from any thread.
class ISrtpKeyMaterialRetriever {
public:
    virtual ~ISrtpKeyMaterialRetriever() = default;

    // New references to the profile and the key pair.
    virtual void RetrieveSrtpKeyMaterial(std::shared_ptr<const SrtpProtectionProfile>* profile,
                                         std::shared_ptr<const SrtpCryptoKeyPair>* keyPair) const = 0;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
