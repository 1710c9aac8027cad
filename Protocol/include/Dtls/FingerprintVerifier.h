#pragma once

#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/TlsCertificateManager.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// Compares a=fingerprint attributes with certificates. Stateless: share it freely.
class FingerprintVerifier {
public:
    // The peer of a DTLS handshake against the remote media section (its own a=fingerprint lines, else
    // those of its session), as RFC 8122 has it: the certificate passes when any listed fingerprint
    // with a hash function of sha-256 or stronger equals the certificate's digest under that function,
    // hexadecimal digits compared without regard to case. On false *reason says why.
    bool VerifyPeerFingerprint(const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia,
                               const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& peerCertificate,
                               const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& calculator,
                               std::string* reason) const;

    // The one session-level a=fingerprint of a description against the certificate the manager holds,
    // under the certificate's own digest type, compared exactly.
    bool VerifyFingerprint(const std::shared_ptr<const IDtlsSessionDescription>& description,
                           const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& tlsCertificateManager,
                           std::string* reason) const;

    // Two upper-case hexadecimal digits per byte, joined by ":".
    static std::string GenerateSdpFingerprintString(const unsigned char* bytes, size_t length);
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
