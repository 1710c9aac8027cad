#pragma once

#include "Common/Network/IBoostSocketStream.h"
#include "Common/Network/TlsServerVerification.h"
#include "Environment/BoostTcpSocket.h"
#include "Network/TimeLimitedSocketLayer.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/ssl/verify_context.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace network {

// TLS (1.2 or newer) over a connected TCP socket, in the client or the server role. Every
// completion, and every intermediate step of the TLS engine, runs on the executor it was given (the
// owning socket's strand), which is also where the owner calls it: the engine is never used from
// two threads.
//
// A client verifies the server's certificate chain against the context's trust store and requires
// the certificate to name the server: the host name it was given (the host of the caller's URI, also
// sent as SNI), or else the address it connected to (an IP subject alternative name). Turning
// verification off is logged on every handshake. A server asks for a client certificate but accepts
// any, or none.
class BoostTcpStreamWithTls final : public IBoostSocketStream {
public:
    static constexpr std::chrono::seconds kHandshakeTimeLimit{30};
    static constexpr std::chrono::seconds kShutdownTimeLimit{5};

    BoostTcpStreamWithTls(environment::BoostTcpSocket&& socket, boost::asio::ssl::stream_base::handshake_type role,
                          boost::asio::ssl::context&& context, std::shared_ptr<logging::Logger> logger,
                          boost::asio::any_io_executor executor,
                          TlsServerVerification serverVerification = TlsServerVerification::kVerify,
                          std::chrono::milliseconds handshakeTimeLimit = kHandshakeTimeLimit,
                          std::optional<std::string> serverName = std::nullopt);

    void open(const boost::asio::ip::tcp& protocol) override;
    bool is_open() const override;
    // Sends the TLS close_notify without waiting for the peer's (which may never come), then shuts
    // the TCP connection down; returns the TCP result.
    boost::system::error_code shutdown(boost::asio::socket_base::shutdown_type direction,
                                       boost::system::error_code* error) override;
    // Closes the TCP connection; no TLS alert is sent.
    boost::system::error_code close(boost::system::error_code* error) override;
    boost::system::error_code cancel(boost::system::error_code* error) override;
    boost::asio::ip::tcp::endpoint local_endpoint(boost::system::error_code* error) const override;
    boost::asio::ip::tcp::endpoint remote_endpoint(boost::system::error_code* error) const override;
    boost::asio::ip::tcp::endpoint local_endpoint() const override;
    boost::asio::ip::tcp::endpoint remote_endpoint() const override;
    void async_write(const std::vector<boost::asio::const_buffer>& buffers, WriteHandlerType&& handler) override;
    void async_read_some(const boost::asio::mutable_buffer& buffer, ReadHandlerType&& handler) override;
    void async_handshake(HandshakeHandlerType&& handler) override;
    // Blocks for the whole handshake, at most the handshake time limit (then timed_out).
    boost::system::error_code handshake() override;

private:
    // The server-role verdict on a client certificate, and the client-role one (with the reason for
    // a refusal logged) on the server's.
    bool CertificateVerificationCallback(bool preverified, boost::asio::ssl::verify_context& context);
    // Verification mode, callback, protocol floor and the name the server's certificate must carry.
    boost::system::error_code PrepareSession();
    // The host name or address the server's certificate must name, and the name sent as SNI.
    boost::system::error_code SetExpectedServerIdentity(SSL* session, const boost::asio::ip::address& connectedTo);

    const boost::asio::ssl::stream_base::handshake_type role_;
    const std::shared_ptr<logging::Logger> logger_;
    environment::BoostTcpSocket socket_;
    boost::asio::ssl::context context_;
    boost::asio::ssl::stream<TimeLimitedSocketLayer> stream_;
    const boost::asio::any_io_executor executor_;
    const TlsServerVerification serverVerification_;
    const std::chrono::milliseconds handshakeTimeLimit_;
    const std::optional<std::string> serverName_;
    // The fragments of the one write in flight, kept so that the I/O library needs no copy of them.
    std::vector<boost::asio::const_buffer> writeBuffers_;
};

}  // namespace network
}  // namespace tavrin
