/*
 * Runs a TLS session over a TCP socket that is already connected, as either end of the connection.
 * Both forms of handshake first configure the session through PrepareSession, which for a
 * verifying client also fixes the identity the server's certificate must carry, and only then let
 * the engine talk to the peer. Reads and writes pass through stream_, while cancel, close and the
 * endpoint queries act directly on the socket beneath it. The blocking engine calls are bracketed
 * by a deadline on the layer under the engine; the asynchronous ones complete on executor_.
 */
#include "Network/BoostTcpStreamWithTls.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Network/ConstBufferRange.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kBoostTcpStreamWithTlsComponentName = "BoostTcpStreamWithTls";
// Passed to both warnings about server certificates, which could otherwise recur with each
// connection attempt.
constexpr auto kLogThrottleInterval = std::chrono::seconds(2);

// A TLS shutdown that sent its close_notify without waiting for the peer's reports this value.
constexpr int kOneSidedShutdownValue = 2;

// Yields no value and does not return from the method using it, so a path that must fail still has
// to return the error itself.
#define TAVRIN_REPORT_TLS_ERROR(error, action)                                                               \
    TAVRIN_DEBUG_ASSERT(!(error), "Error [code=" << (error).value() << "-- message=" << (error).message()    \
                                                 << "] occurred on [" << kBoostTcpStreamWithTlsComponentName \
                                                 << "] while [" << (action) << "]")

}  // namespace

// stream_ is built from socket_ and context_, so both must stay declared before it in the class.
// An empty server name is stored as no name at all, which makes the connected address the identity
// to verify.
BoostTcpStreamWithTls::BoostTcpStreamWithTls(
    environment::BoostTcpSocket&& socket, boost::asio::ssl::stream_base::handshake_type role,
    boost::asio::ssl::context&& context, std::shared_ptr<logging::Logger> logger, boost::asio::any_io_executor executor,
    TlsServerVerification serverVerification, std::chrono::milliseconds handshakeTimeLimit,
    std::optional<std::string> serverName)
    : role_(role),
      logger_(std::move(logger)),
      socket_(std::move(socket)),
      context_(std::move(context)),
      stream_(socket_, context_),
      executor_(std::move(executor)),
      serverVerification_(serverVerification),
      handshakeTimeLimit_(handshakeTimeLimit),
      serverName_(serverName && !serverName->empty() ? std::move(serverName) : std::nullopt) {}

void BoostTcpStreamWithTls::open(const boost::asio::ip::tcp&) {
    // A connection cannot be reopened: once closed it stays closed.
}

// Tells the state of the TCP socket only: it is already true before any handshake and stays true
// after one that failed.
bool BoostTcpStreamWithTls::is_open() const {
    return socket_.GetSocket().is_open();
}

// The error pointer must not be null, as the TCP result is written through it. A TLS failure is
// only reported, and does not stop the TCP shutdown or reach the caller.
boost::system::error_code BoostTcpStreamWithTls::shutdown(boost::asio::socket_base::shutdown_type direction,
                                                          boost::system::error_code* error) {
    auto& socket = socket_.GetSocket();
    if (socket.is_open()) {
        // Writes the close_notify (bounded in time: the peer may not be reading) and returns without
        // waiting for the peer's own.
        boost::system::error_code tlsError;
        // The engine call below blocks on the socket, so without a deadline a peer that stopped
        // reading could hold the caller indefinitely. It is cleared afterwards so that it cannot
        // cut short later traffic.
        stream_.next_layer().SetDeadline(TimeLimitedSocketLayer::Clock::now() + kShutdownTimeLimit);
        stream_.shutdown(tlsError);
        stream_.next_layer().ClearDeadline();
        // Success also enters this branch, where the report's condition holds and nothing is
        // raised.
        if (tlsError.value() != kOneSidedShutdownValue) {
            TAVRIN_REPORT_TLS_ERROR(tlsError, "Shutting down TLS");
        }
    }
    // Runs for a closed socket too; the resulting error is then how the caller learns of it.
    socket.shutdown(direction, *error);
    return *error;
}

boost::system::error_code BoostTcpStreamWithTls::close(boost::system::error_code* error) {
    socket_.GetSocket().close(*error);
    return *error;
}

// Outstanding asynchronous operations complete with operation_aborted, while the socket itself
// stays open.
boost::system::error_code BoostTcpStreamWithTls::cancel(boost::system::error_code* error) {
    socket_.GetSocket().cancel(*error);
    return *error;
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::local_endpoint(boost::system::error_code* error) const {
    return socket_.GetSocket().local_endpoint(*error);
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::remote_endpoint(boost::system::error_code* error) const {
    return socket_.GetSocket().remote_endpoint(*error);
}

// Unlike the overloads taking an error pointer, this one and the next throw
// boost::system::system_error on failure, for instance when the socket is closed.
boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::local_endpoint() const {
    return socket_.GetSocket().local_endpoint();
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::remote_endpoint() const {
    return socket_.GetSocket().remote_endpoint();
}

void BoostTcpStreamWithTls::async_write(const std::vector<boost::asio::const_buffer>& buffers,
                                        WriteHandlerType&& handler) {
    // At most one write is outstanding, so the previous one no longer reads these.
    writeBuffers_.assign(buffers.begin(), buffers.end());
    // Completes once all fragments are written or an error occurs. Only the descriptors are kept
    // in writeBuffers_; the bytes they point to remain the caller's and must stay valid until the
    // handler runs.
    boost::asio::async_write(stream_, ConstBufferRange(writeBuffers_),
                             boost::asio::bind_executor(executor_, std::move(handler)));
}

// May complete with fewer bytes than the buffer holds, and the buffer's memory must stay valid
// until the handler runs.
void BoostTcpStreamWithTls::async_read_some(const boost::asio::mutable_buffer& buffer, ReadHandlerType&& handler) {
    stream_.async_read_some(buffer, boost::asio::bind_executor(executor_, std::move(handler)));
}

// Sets no deadline: handshakeTimeLimit_ applies to the blocking form alone.
void BoostTcpStreamWithTls::async_handshake(HandshakeHandlerType&& handler) {
    const boost::system::error_code error = PrepareSession();
    if (error) {
        // Posted instead of called directly, so the handler does not run inside this call, just as
        // with a real handshake.
        boost::asio::post(executor_, [handler = std::move(handler), error] { handler(error); });
        return;
    }
    stream_.async_handshake(role_, boost::asio::bind_executor(executor_, std::move(handler)));
}

boost::system::error_code BoostTcpStreamWithTls::handshake() {
    boost::system::error_code error = PrepareSession();
    if (error) {
        return error;
    }
    // The time is measured from here, after the session is prepared. This overload of the engine
    // call reports through the error code and does not throw, so the deadline is cleared on
    // failure as well.
    stream_.next_layer().SetDeadline(TimeLimitedSocketLayer::Clock::now() + handshakeTimeLimit_);
    stream_.handshake(role_, error);
    stream_.next_layer().ClearDeadline();
    return error;
}

// OpenSSL calls this while checking the chain, with its own verdict in preverified, and the
// returned value replaces that verdict. A verifying client hands it through unchanged, which also
// enforces the expected name or address, since a mismatch arrives here as a failed check.
bool BoostTcpStreamWithTls::CertificateVerificationCallback(bool preverified,
                                                            boost::asio::ssl::verify_context& context) {
    if (role_ == boost::asio::ssl::stream_base::server) {
        // Clients are not authenticated by their certificates: any is as good as none.
        return true;
    }
    if (serverVerification_ == TlsServerVerification::kOff) {
        return true;
    }
    if (!preverified) {
        // Depth 0 is the server's own certificate; higher numbers are its issuers, towards the
        // root.
        X509_STORE_CTX* store = context.native_handle();
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogThrottleInterval)
            << "Refusing the TLS server's certificate at depth [" << X509_STORE_CTX_get_error_depth(store)
            << "]: " << X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    }
    return preverified;
}

boost::system::error_code BoostTcpStreamWithTls::PrepareSession() {
    boost::system::error_code error;
    // For a client this mode makes a refused certificate abort the handshake. For a server it
    // requests a certificate, yet a client that sends none is still accepted because
    // fail_if_no_peer_cert is not added.
    stream_.set_verify_mode(boost::asio::ssl::verify_peer, error);
    if (!error) {
        stream_.set_verify_callback(
            [this](bool preverified, boost::asio::ssl::verify_context& context) {
                return CertificateVerificationCallback(preverified, context);
            },
            error);
    }
    TAVRIN_REPORT_TLS_ERROR(error, "Setting verify callback");

    SSL* session = stream_.native_handle();
    // OpenSSL returns 0 when no minimum is set, which counts as too low. The floor is only ever
    // raised: a context limited to TLS 1.1 moves up to 1.2, while one that demands 1.3 keeps it.
    const long lowest = SSL_get_min_proto_version(session);
    if (lowest == 0 || lowest < TLS1_2_VERSION) {
        SSL_set_min_proto_version(session, TLS1_2_VERSION);
    }

    if (role_ != boost::asio::ssl::stream_base::client) {
        return {};
    }
    error.clear();
    // Needed for the warning below and as the identity to fall back on without a server name. If
    // the peer's address cannot be read, the handshake ends before anything is sent.
    const auto server = socket_.GetSocket().remote_endpoint(error);
    if (error) {
        return error;
    }
    if (serverVerification_ == TlsServerVerification::kOff) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogThrottleInterval)
            << "Not verifying the certificate of TLS server [" << server << "]: server verification is turned off";
        return {};
    }
    return SetExpectedServerIdentity(session, server.address());
}

// Stores the identity in the session's verification parameters, so it must run before the
// handshake starts. A host name is checked as a DNS name and sent as SNI; an address literal, or
// the connected address when no name was given, is checked as an IP address.
boost::system::error_code BoostTcpStreamWithTls::SetExpectedServerIdentity(
    SSL* session, const boost::asio::ip::address& connectedTo) {
    X509_VERIFY_PARAM* parameters = SSL_get0_param(session);
    // A name that is an address literal is checked as an address; RFC 6066 sends no SNI for it.
    boost::system::error_code notAnAddress;
    // Without a server name notAnAddress stays clear, so the host name branch needs both
    // conditions.
    auto address = serverName_ ? boost::asio::ip::make_address(*serverName_, notAnAddress) : connectedTo;
    if (serverName_ && notAnAddress) {
        // RFC 6125: the host name against the certificate's DNS names, a wildcard only as a whole
        // left-most label; sent as SNI, so that a server of several names shows this one's certificate.
        X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (X509_VERIFY_PARAM_set1_host(parameters, serverName_->data(), serverName_->size()) != 1 ||
            SSL_set_tlsext_host_name(session, serverName_->c_str()) != 1) {
            const auto error = make_error_code(boost::asio::error::invalid_argument);
            TAVRIN_REPORT_TLS_ERROR(error, "Setting the server name to verify");
            return error;
        }
        return {};
    }
    // Reduces the 16-byte mapped form to its last 4 bytes, because a certificate lists an IPv4
    // address as 4 bytes and the longer form would not match it.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    }
    // OpenSSL tells the address family by the length alone, 4 bytes or 16, and returns 1 when it
    // accepts the value.
    int accepted = 0;
    if (address.is_v4()) {
        const auto bytes = address.to_v4().to_bytes();
        accepted = X509_VERIFY_PARAM_set1_ip(parameters, bytes.data(), bytes.size());
    } else {
        const auto bytes = address.to_v6().to_bytes();
        accepted = X509_VERIFY_PARAM_set1_ip(parameters, bytes.data(), bytes.size());
    }
    if (accepted != 1) {
        const auto error = make_error_code(boost::asio::error::invalid_argument);
        TAVRIN_REPORT_TLS_ERROR(error, "Setting the server address to verify");
        return error;
    }
    return {};
}

#undef TAVRIN_REPORT_TLS_ERROR

}  // namespace network
}  // namespace tavrin
