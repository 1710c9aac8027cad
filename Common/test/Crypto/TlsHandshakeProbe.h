#pragma once

#include <boost/asio/ssl/context.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace crypto {
namespace test {

// A server-role handshake of ours against `openssl s_client` on a free loopback port.
struct HandshakeOutcome {
    bool serverSucceeded = false;
    std::string serverError;
    int clientExitCode = -1;
    std::string clientOutput;
};

// TLS over TCP with the given context; clientArguments are added to s_client's (for example "-tls1_3").
HandshakeOutcome RunTlsServerHandshake(boost::asio::ssl::context& context,
                                       const std::vector<std::string>& clientArguments);

// DTLS over UDP with a context loaded from the PEM texts, as the DTLS handler loads the process identity.
HandshakeOutcome RunDtlsServerHandshake(const std::string& certificatePem, const std::string& keyPem,
                                        const std::vector<std::string>& clientArguments);

}  // namespace test
}  // namespace crypto
}  // namespace tavrin
