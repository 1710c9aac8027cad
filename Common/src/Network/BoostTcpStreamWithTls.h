#pragma once

#include "Environment/BoostTcpSocket.h"
#include "Network/IBoostSocketStream.h"
#include "Network/TlsHandshakeType.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>

namespace tavrin {
namespace network {

// TLS over a connected TCP socket, in the client or the server role. Every completion, and every
// intermediate step of the TLS engine, runs on the executor it was given (the owning socket's
// strand), which is also where the owner calls it: the engine is never used from two threads.
class BoostTcpStreamWithTls final : public IBoostSocketStream {
public:
    // A client verifies the server's certificate chain against the context's trust store; a server
    // asks nothing of its clients.
    BoostTcpStreamWithTls(environment::BoostTcpSocket&& socket, boost::asio::ssl::context&& context,
                          TlsHandshakeType role, boost::asio::any_io_executor executor);

    void open(const boost::asio::ip::tcp& protocol) override;
    bool is_open() const override;
    // Sends the TLS close_notify without waiting for the peer's (which may never come), then shuts
    // the TCP connection down.
    boost::system::error_code shutdown(boost::asio::socket_base::shutdown_type direction,
                                       boost::system::error_code* error) override;
    boost::system::error_code close(boost::system::error_code* error) override;
    boost::system::error_code cancel(boost::system::error_code* error) override;
    boost::asio::ip::tcp::endpoint local_endpoint(boost::system::error_code* error) const override;
    boost::asio::ip::tcp::endpoint remote_endpoint(boost::system::error_code* error) const override;
    boost::asio::ip::tcp::endpoint local_endpoint() const override;
    boost::asio::ip::tcp::endpoint remote_endpoint() const override;
    void async_write(const std::vector<boost::asio::const_buffer>& buffers, WriteHandlerType&& handler) override;
    void async_read_some(const boost::asio::mutable_buffer& buffer, ReadHandlerType&& handler) override;
    void async_handshake(HandshakeHandlerType&& handler) override;
    boost::system::error_code handshake() override;

private:
    void PrepareHandshake();
    boost::asio::ssl::stream_base::handshake_type GetHandshakeType() const;
    const boost::asio::ip::tcp::socket& GetNativeSocket() const;

    // Declared before the stream, which uses it.
    boost::asio::ssl::context context_;
    boost::asio::ssl::stream<environment::BoostTcpSocket> stream_;
    const TlsHandshakeType role_;
    const boost::asio::any_io_executor executor_;
};

}  // namespace network
}  // namespace tavrin
