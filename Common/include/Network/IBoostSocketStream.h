#pragma once

#include <functional>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace network {

// The stream under every TCP socket: plain TCP or TLS over TCP. Not safe for concurrent use: its
// owner serialises the calls; at most one write and one read are outstanding. Failures are error
// codes, never exceptions (except the endpoint queries without an error-code argument).
class IBoostSocketStream {
public:
    using WriteHandlerType = std::function<void(const boost::system::error_code& error, size_t bytesWritten)>;
    using ReadHandlerType = std::function<void(const boost::system::error_code& error, size_t bytesRead)>;
    using HandshakeHandlerType = std::function<void(const boost::system::error_code& error)>;

    virtual ~IBoostSocketStream() = default;

    virtual void open(const boost::asio::ip::tcp& protocol) = 0;
    virtual bool is_open() const = 0;
    virtual boost::system::error_code shutdown(boost::asio::socket_base::shutdown_type direction,
                                               boost::system::error_code* error) = 0;
    virtual boost::system::error_code close(boost::system::error_code* error) = 0;
    virtual boost::system::error_code cancel(boost::system::error_code* error) = 0;
    virtual boost::asio::ip::tcp::endpoint local_endpoint(boost::system::error_code* error) const = 0;
    virtual boost::asio::ip::tcp::endpoint remote_endpoint(boost::system::error_code* error) const = 0;
    virtual boost::asio::ip::tcp::endpoint local_endpoint() const = 0;
    virtual boost::asio::ip::tcp::endpoint remote_endpoint() const = 0;
    // Writes every byte of the buffers (which must stay valid until the handler runs) or fails.
    virtual void async_write(const std::vector<boost::asio::const_buffer>& buffers, WriteHandlerType&& handler) = 0;
    virtual void async_read_some(const boost::asio::mutable_buffer& buffer, ReadHandlerType&& handler) = 0;
    virtual void async_handshake(HandshakeHandlerType&& handler) = 0;
    virtual boost::system::error_code handshake() = 0;
};

}  // namespace network
}  // namespace tavrin
