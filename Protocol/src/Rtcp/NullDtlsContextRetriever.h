/*
 * Holds no state: both getters return false without touching their out-parameters, and a profile
 * handed to the setter is dropped, so a later get still returns false.
 */
#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// The retriever of a leg that never leaves the process: protection disabled, no keys.
class NullDtlsContextRetriever final : public protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "NullDtlsContextRetriever[]"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType, std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>*) const override {
        // The vector is neither cleared nor filled, so a caller must go by the result and not by
        // what the vector contains.
        return false;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                     protocol::crypto::ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
