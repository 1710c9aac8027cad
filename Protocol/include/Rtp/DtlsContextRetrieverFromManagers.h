#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Dtls/IDtlsContextManager.h"

#include <array>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SRTP profiles and master keys that the connection's finished DTLS-SRTP handshakes negotiated,
// one candidate per handshake, and the candidate a received packet verified under, per direction.
// No lock: used on the connection's network thread only.
class DtlsContextRetrieverFromManagers final : public protocol::crypto::IDtlsContextRetriever {
public:
    explicit DtlsContextRetrieverFromManagers(std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager);

    // "DtlsContextRetrieverFromManagers[verifiedProfilesAndCryptoKeys=local, remote]": the verified
    // directions only, never a key.
    void Print(std::ostream* stream) const override;
    bool IsEnabled() const override { return true; }
    // One candidate per finished handshake, in the manager's order, with its address pair; false, with
    // *candidates untouched, when no handshake finished. A handshake whose keying material cannot be
    // cut into keys is left out.
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType type,
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* candidates) const override;
    bool TryGetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType type, protocol::crypto::ProtectionProfileAndCryptoKey* candidate) const override;
    bool TryGetVerifiedAuthenticationTagLength(protocol::crypto::CryptoType type, size_t* length) const override;
    // Replaces the direction's verified candidate.
    void SetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType type, const protocol::crypto::ProtectionProfileAndCryptoKey& candidate) override;

private:
    const std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager_;
    // Indexed by CryptoType (local, remote).
    std::array<boost::optional<protocol::crypto::ProtectionProfileAndCryptoKey>, 2> verifiedProfilesAndCryptoKeys_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
