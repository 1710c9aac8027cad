#pragma once

#include "Common/Crypto/ITlsContextFactory.h"

namespace tavrin {
namespace crypto {

// TLS 1.2 contexts with the library's default ciphers and the given certificate and key. A certificate or
// key that does not load is reported and left out; the handshake then fails.
class TlsContextFactory final : public ITlsContextFactory {
public:
    boost::asio::ssl::context CreateTlsContext(
        const std::shared_ptr<const ITlsCertificateAndRsaKey>& certificateAndKey) const override;
};

}  // namespace crypto
}  // namespace tavrin
