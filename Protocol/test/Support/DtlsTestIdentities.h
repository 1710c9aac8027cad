#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// Two self-signed RSA-2048 identities made once per process (making a key takes a while), and the TLS
// environment, started once.
class DtlsTestIdentities {
public:
    static std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> First();
    static std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> Second();
    static std::shared_ptr<tavrin::crypto::OpenSslSystemContext> SystemContext();
    // The a=fingerprint of the identity: sha-256 of its certificate, "AB:CD:...".
    static DtlsFingerprint FingerprintOf(const tavrin::crypto::ITlsCertificateAndRsaKey& identity);
    static std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities> Utilities();
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
