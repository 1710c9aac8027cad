#pragma once

#include "Common/Network/IBoostSocketStream.h"
#include "Environment/BoostTcpSocket.h"

#include <memory>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace network {

// Plain TCP: the stream is the native socket. Completions run on the executor it was given (the
// owning socket's strand), which is also where the owner calls it.
class BoostTcpStream final : public IBoostSocketStream {
public:
    BoostTcpStream(std::shared_ptr<logging::Logger> logger, environment::BoostTcpSocket&& socket,
                   boost::asio::any_io_executor executor);

    void open(const boost::asio::ip::tcp& protocol) override;
    bool is_open() const override;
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
    // No handshake: the handler runs at once, inside the call, with the empty code.
    void async_handshake(HandshakeHandlerType&& handler) override;
    boost::system::error_code handshake() override;

private:
    const std::shared_ptr<logging::Logger> logger_;
    environment::BoostTcpSocket socket_;
    const boost::asio::any_io_executor executor_;
    // The fragments of the one write in flight, kept so that the I/O library needs no copy of them.
    std::vector<boost::asio::const_buffer> writeBuffers_;
};

}  // namespace network
}  // namespace tavrin
