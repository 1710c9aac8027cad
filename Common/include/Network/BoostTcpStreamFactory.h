#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/ITlsContextFactory.h"
#include "Common/Network/IBoostSocketStream.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Network/TlsHandshakeType.h"
#include "Common/Network/TlsServerVerification.h"

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>

namespace tavrin {
namespace environment {
class BoostTcpSocket;
}  // namespace environment

namespace network {

// Makes the stream of a TCP connection from its options' handshake type: plain for none, TLS in the
// client or server role otherwise, set up with the process certificate and RSA key.
class BoostTcpStreamFactory {
public:
    // A TLS client trusts the certificate authorities given here (PEM), or the system's when none
    // are given; the server's certificate chain must verify and the certificate must name the host of
    // the options' TlsServerName, or without one the address connected to. Turning that verification
    // off is for tests, and is logged.
    explicit BoostTcpStreamFactory(std::shared_ptr<const crypto::ITlsContextFactory> tlsContextFactory,
                                   std::optional<std::string> trustedCertificateAuthoritiesPem = std::nullopt,
                                   TlsServerVerification serverVerification = TlsServerVerification::kVerify);

    // The stream takes the native socket over; its completions run on the executor (the owning
    // socket's strand). TLS without a certificate, or an unknown type, fails the throwing check and
    // leaves the socket with the caller.
    std::unique_ptr<IBoostSocketStream> CreateTcpStream(
        environment::BoostTcpSocket&& socket, const TcpSocketOptions& options,
        const std::optional<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>>& certificateAndKey,
        const boost::asio::any_io_executor& executor) const;

private:
    const std::shared_ptr<const crypto::ITlsContextFactory> tlsContextFactory_;
    const std::optional<std::string> trustedCertificateAuthoritiesPem_;
    const TlsServerVerification serverVerification_;
};

}  // namespace network
}  // namespace tavrin
