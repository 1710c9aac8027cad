#pragma once

#include "Common/Crypto/IRsaKey.h"
#include "Common/Crypto/ITlsCertificate.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace crypto {

// The process's TLS identity: certificate, key, and the digest of the certificate's DER bytes under its
// signature digest (the SDP fingerprint).
class ITlsCertificateAndRsaKey {
public:
    virtual ~ITlsCertificateAndRsaKey() = default;

    virtual std::shared_ptr<const ITlsCertificate> GetTlsCertificate() const = 0;
    virtual std::shared_ptr<const IRsaKey> GetRsaKey() const = 0;
    virtual const std::vector<unsigned char>& GetCertificateMessageDigest() const = 0;
};

}  // namespace crypto
}  // namespace tavrin
