#include "Common/Crypto/TlsCertificateAndRsaKey.h"

#include "Common/System/Checks.h"

#include <openssl/evp.h>

namespace tavrin {
namespace crypto {
namespace {

std::vector<unsigned char> DigestOf(const std::shared_ptr<const ITlsCertificate>& certificate,
                                    const std::shared_ptr<const MessageDigestCalculator>& calculator) {
    TAVRIN_CHECK(certificate != nullptr, "Certificate cannot be null");
    TAVRIN_CHECK(calculator != nullptr, "Message digest calculator cannot be null");
    size_t length = 0;
    const unsigned char* der = certificate->GetDerEncodedBuffer(&length);
    const EVP_MD* digest = calculator->CreateMessageDigest(certificate->GetMessageDigestType());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    TAVRIN_CHECK(context != nullptr, "Digest context must not be null");
    // FinishAsArray owns the context from here on, whatever the results.
    const bool fed = EVP_DigestInit_ex(context, digest, nullptr) == 1 && EVP_DigestUpdate(context, der, length) == 1;
    std::vector<unsigned char> result = calculator->FinishAsArray(context);
    TAVRIN_CHECK(fed && !result.empty(),
                 "Cannot compute the certificate digest [" << certificate->GetMessageDigestType() << "]");
    return result;
}

}  // namespace

TlsCertificateAndRsaKey::TlsCertificateAndRsaKey(const std::shared_ptr<const ITlsCertificate>& certificate,
                                                 const std::shared_ptr<const IRsaKey>& key,
                                                 const std::shared_ptr<const MessageDigestCalculator>& calculator)
    : certificate_(certificate), key_(key), digest_(DigestOf(certificate_, calculator)) {}

}  // namespace crypto
}  // namespace tavrin
