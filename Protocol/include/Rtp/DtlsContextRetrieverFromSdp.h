#pragma once

#include "Common/Crypto/IBase64Codec.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {

// The one SRTP profile and master key of a media section's a=crypto line (RFC 4568), the same for
// both directions. Immutable.
class DtlsContextRetrieverFromSdp final : public protocol::crypto::IDtlsContextRetriever {
public:
    // The key is cut from the inline key text once, here; see GetCryptoKey for what throws.
    DtlsContextRetrieverFromSdp(std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> protectionProfile,
                                const std::string& inlineKey, const tavrin::crypto::IBase64Codec& base64Codec);

    void Print(std::ostream* stream) const override { *stream << "DtlsContextRetrieverFromSdp[]"; }
    bool IsEnabled() const override { return true; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType type,
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* candidates) const override;
    bool TryGetVerifiedProtectionProfileAndCryptoKey(
        protocol::crypto::CryptoType type, protocol::crypto::ProtectionProfileAndCryptoKey* candidate) const override;
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}

    // The master key (the first CipherKeyLength bytes of the decoded text) and the master salt (the
    // rest). Throws TavrinException for a profile other than AES counter mode (F8 is refused), for
    // text that is not base64, and unless the text decodes to exactly key plus salt length (30 bytes
    // for AES_CM_128); the message never holds the key.
    std::shared_ptr<const protocol::crypto::SrtpCryptoKey> GetCryptoKey(
        const std::string& inlineKey, const tavrin::crypto::IBase64Codec& base64Codec) const;

private:
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> protectionProfile_;
    const std::shared_ptr<const protocol::crypto::SrtpCryptoKey> cryptoKey_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
