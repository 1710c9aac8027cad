#pragma once

#include "Common/Crypto/IRsaKey.h"
#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <openssl/types.h>

#include <memory>
#include <string>

namespace tavrin {
namespace crypto {

// Turns the library's certificate and key objects into our values. Every operation returns whether it
// succeeded, writes its out-parameter only then, reports failures as log-only checks ("OpenSsl Error: ..."),
// never throws and never takes ownership of the object it is given. Stateless.
class OpenSslTlsCertificateAndRsaKeyUtilities {
public:
    explicit OpenSslTlsCertificateAndRsaKeyUtilities(const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    bool TryGetDerEncodedCertificateData(X509* certificate, std::shared_ptr<const memory::DirectPointer>* out) const;
    bool TryGetSignatureDigestAlgorithm(const X509* certificate, MessageDigestType* out) const;
    bool TryGetCertificate(X509* certificate, std::shared_ptr<const ITlsCertificate>* out) const;
    bool TryGetCertificatePEM(X509* certificate, std::shared_ptr<const ITlsCertificate>* out) const;
    bool TryPrivateKeyToPEMString(EVP_PKEY* key, std::string* out) const;
    bool TryGetPrivateKeyPEM(EVP_PKEY* key, std::shared_ptr<const IRsaKey>* out) const;
    // The DER of the key's public part (SubjectPublicKeyInfo), not of the private key.
    bool TryGetPrivateKey(EVP_PKEY* key, std::shared_ptr<const IRsaKey>* out) const;

private:
    bool TryGetCertificatePemText(X509* certificate, std::string* out) const;
    // A buffer of exactly `length` bytes as one direct pointer.
    std::shared_ptr<const memory::DirectPointer> Allocate(size_t length) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace crypto
}  // namespace tavrin
