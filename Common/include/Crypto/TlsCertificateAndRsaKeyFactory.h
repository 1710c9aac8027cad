#pragma once

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/TlsCertificateAndRsaKey.h"

#include <memory>

namespace tavrin {
namespace crypto {

// Pairs a certificate with its key, computing the certificate's digest with the calculator it holds.
class TlsCertificateAndRsaKeyFactory {
public:
    explicit TlsCertificateAndRsaKeyFactory(const std::shared_ptr<const MessageDigestCalculator>& calculator)
        : calculator_(calculator) {}

    std::shared_ptr<const ITlsCertificateAndRsaKey> CreateTlsCertificateAndRsaKey(
        const std::shared_ptr<const ITlsCertificate>& certificate, const std::shared_ptr<const IRsaKey>& key) const {
        return std::make_shared<const TlsCertificateAndRsaKey>(certificate, key, calculator_);
    }

private:
    const std::shared_ptr<const MessageDigestCalculator> calculator_;
};

}  // namespace crypto
}  // namespace tavrin
