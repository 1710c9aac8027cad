#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"

#include <ostream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// The retriever of media that is not protected: disabled, and it has no keys. Callers ask IsEnabled()
// first; each key operation throws TavrinException.
class NullDtlsContextRetriever final : public protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "NullDtlsContextRetriever[]"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType type,
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* candidates) const override;
    bool TryGetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType type, protocol::crypto::ProtectionProfileAndCryptoKey* candidate) const override;
    void SetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType type, const protocol::crypto::ProtectionProfileAndCryptoKey& candidate) override;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
