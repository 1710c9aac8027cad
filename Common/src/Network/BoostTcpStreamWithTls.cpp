#include "Network/BoostTcpStreamWithTls.h"

#include "Logging/LogStatement.h"
#include "Logging/Logger.h"
#include "System/Checks.h"

#include <openssl/x509.h>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ssl/verify_context.hpp>
#include <boost/asio/write.hpp>

#include <chrono>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kComponentName = "BoostTcpStreamWithTls";

logging::Logger& GetTlsLogger() {
    static logging::Logger logger("TLS", boost::none, false);
    return logger;
}

// Leaves the library's verdict unchanged and says why a certificate was refused.
bool VerifyCertificate(bool preverified, boost::asio::ssl::verify_context& context) {
    if (!preverified) {
        X509_STORE_CTX* store = context.native_handle();
        const int error = X509_STORE_CTX_get_error(store);
        TAVRIN_LOG_THROTTLED_SITE(&GetTlsLogger(), Warn, std::chrono::seconds(2))
            << "Refusing the peer's TLS certificate at depth [" << X509_STORE_CTX_get_error_depth(store)
            << "]: " << X509_verify_cert_error_string(error);
    }
    return preverified;
}

}  // namespace

BoostTcpStreamWithTls::BoostTcpStreamWithTls(environment::BoostTcpSocket&& socket, boost::asio::ssl::context&& context,
                                             TlsHandshakeType role, boost::asio::any_io_executor executor)
    : context_(std::move(context)), stream_(std::move(socket), context_), role_(role), executor_(std::move(executor)) {}

void BoostTcpStreamWithTls::open(const boost::asio::ip::tcp&) {
    // A connection cannot be reopened: once closed it stays closed.
}

const boost::asio::ip::tcp::socket& BoostTcpStreamWithTls::GetNativeSocket() const {
    return stream_.next_layer().GetSocket();
}

bool BoostTcpStreamWithTls::is_open() const {
    return GetNativeSocket().is_open();
}

boost::system::error_code BoostTcpStreamWithTls::shutdown(boost::asio::socket_base::shutdown_type direction,
                                                          boost::system::error_code* error) {
    auto& socket = stream_.next_layer().GetSocket();
    if (socket.is_open()) {
        // Non-blocking, so that the TLS shutdown returns once close_notify is written instead of
        // blocking until the peer answers with its own.
        boost::system::error_code tlsError;
        socket.non_blocking(true, tlsError);
        stream_.shutdown(tlsError);
        const bool expected = !tlsError || tlsError == boost::asio::error::would_block ||
                              tlsError == boost::asio::error::eof ||
                              tlsError == boost::asio::ssl::error::stream_truncated;
        TAVRIN_DEBUG_ASSERT(expected, "Error [code=" << tlsError.value() << "-- message=" << tlsError.message()
                                                     << "] occurred on [" << kComponentName << "] while ["
                                                     << "Shutting down TLS"
                                                     << "]");
    }
    socket.shutdown(direction, *error);
    return *error;
}

boost::system::error_code BoostTcpStreamWithTls::close(boost::system::error_code* error) {
    stream_.next_layer().GetSocket().close(*error);
    return *error;
}

boost::system::error_code BoostTcpStreamWithTls::cancel(boost::system::error_code* error) {
    stream_.next_layer().GetSocket().cancel(*error);
    return *error;
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::local_endpoint(boost::system::error_code* error) const {
    return GetNativeSocket().local_endpoint(*error);
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::remote_endpoint(boost::system::error_code* error) const {
    return GetNativeSocket().remote_endpoint(*error);
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::local_endpoint() const {
    return GetNativeSocket().local_endpoint();
}

boost::asio::ip::tcp::endpoint BoostTcpStreamWithTls::remote_endpoint() const {
    return GetNativeSocket().remote_endpoint();
}

void BoostTcpStreamWithTls::async_write(const std::vector<boost::asio::const_buffer>& buffers,
                                        WriteHandlerType&& handler) {
    boost::asio::async_write(stream_, buffers, boost::asio::bind_executor(executor_, std::move(handler)));
}

void BoostTcpStreamWithTls::async_read_some(const boost::asio::mutable_buffer& buffer, ReadHandlerType&& handler) {
    stream_.async_read_some(buffer, boost::asio::bind_executor(executor_, std::move(handler)));
}

void BoostTcpStreamWithTls::async_handshake(HandshakeHandlerType&& handler) {
    PrepareHandshake();
    stream_.async_handshake(GetHandshakeType(), boost::asio::bind_executor(executor_, std::move(handler)));
}

boost::system::error_code BoostTcpStreamWithTls::handshake() {
    PrepareHandshake();
    boost::system::error_code error;
    stream_.handshake(GetHandshakeType(), error);
    return error;
}

void BoostTcpStreamWithTls::PrepareHandshake() {
    boost::system::error_code error;
    if (role_ == TlsHandshakeType::kTlsAsClient) {
        stream_.set_verify_mode(boost::asio::ssl::verify_peer, error);
    } else {
        stream_.set_verify_mode(boost::asio::ssl::verify_none, error);
    }
    if (!error) {
        stream_.set_verify_callback(&VerifyCertificate, error);
    }
    TAVRIN_DEBUG_ASSERT(!error, "Error [code=" << error.value() << "-- message=" << error.message() << "] occurred on ["
                                               << kComponentName << "] while ["
                                               << "Setting verify callback"
                                               << "]");
}

boost::asio::ssl::stream_base::handshake_type BoostTcpStreamWithTls::GetHandshakeType() const {
    return role_ == TlsHandshakeType::kTlsAsServer ? boost::asio::ssl::stream_base::server
                                                   : boost::asio::ssl::stream_base::client;
}

}  // namespace network
}  // namespace tavrin
