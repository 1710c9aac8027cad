#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"

#include <boost/asio/ssl/context.hpp>

#include <memory>

namespace tavrin {
namespace crypto {

// Makes the TLS contexts of TLS over TCP, carrying the process's certificate and key.
class ITlsContextFactory {
public:
    virtual ~ITlsContextFactory() = default;

    virtual boost::asio::ssl::context CreateTlsContext(
        const std::shared_ptr<const ITlsCertificateAndRsaKey>& certificateAndKey) const = 0;
};

}  // namespace crypto
}  // namespace tavrin
