#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// The retriever of a leg that never leaves the process: protection disabled, no keys.
class NullDtlsContextRetriever final : public crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "NullDtlsContextRetriever[]"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(crypto::CryptoType,
                                               std::vector<crypto::ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(crypto::CryptoType,
                                                     crypto::ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(crypto::CryptoType,
                                                  const crypto::ProtectionProfileAndCryptoKey&) override {}
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
