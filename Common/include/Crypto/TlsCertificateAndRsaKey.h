/*
 * Bundles a certificate, its key and the certificate's digest in one object whose members are
 * fixed at construction, so its getters need no lock.
 */
#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/MessageDigestCalculator.h"

namespace tavrin {
namespace crypto {

// Certificate and key with the certificate's digest, computed once at construction.
class TlsCertificateAndRsaKey final : public ITlsCertificateAndRsaKey {
public:
    TlsCertificateAndRsaKey(const std::shared_ptr<const ITlsCertificate>& certificate,
                            const std::shared_ptr<const IRsaKey>& key,
                            const std::shared_ptr<const MessageDigestCalculator>& calculator);

    std::shared_ptr<const ITlsCertificate> GetTlsCertificate() const override { return certificate_; }
    std::shared_ptr<const IRsaKey> GetRsaKey() const override { return key_; }
    // Refers to the member itself, so the reference is valid only while this object lives.
    const std::vector<unsigned char>& GetCertificateMessageDigest() const override { return digest_; }

private:
    const std::shared_ptr<const ITlsCertificate> certificate_;
    const std::shared_ptr<const IRsaKey> key_;
    // Declared after certificate_, so it is initialised after it whatever order the constructor
    // lists.
    const std::vector<unsigned char> digest_;
};

}  // namespace crypto
}  // namespace tavrin
