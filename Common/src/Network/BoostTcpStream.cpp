#include "Network/BoostTcpStream.h"

#include "Common/Logging/Logger.h"
#include "Network/ConstBufferRange.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/write.hpp>

namespace tavrin {
namespace network {

BoostTcpStream::BoostTcpStream(std::shared_ptr<logging::Logger> logger, environment::BoostTcpSocket&& socket,
                               boost::asio::any_io_executor executor)
    : logger_(std::move(logger)), socket_(std::move(socket)), executor_(std::move(executor)) {}

void BoostTcpStream::open(const boost::asio::ip::tcp&) {
    // A connection cannot be reopened: once closed it stays closed.
}

bool BoostTcpStream::is_open() const {
    return socket_.GetSocket().is_open();
}

boost::system::error_code BoostTcpStream::shutdown(boost::asio::socket_base::shutdown_type direction,
                                                   boost::system::error_code* error) {
    socket_.GetSocket().shutdown(direction, *error);
    return *error;
}

boost::system::error_code BoostTcpStream::close(boost::system::error_code* error) {
    socket_.GetSocket().close(*error);
    return *error;
}

boost::system::error_code BoostTcpStream::cancel(boost::system::error_code* error) {
    socket_.GetSocket().cancel(*error);
    return *error;
}

boost::asio::ip::tcp::endpoint BoostTcpStream::local_endpoint(boost::system::error_code* error) const {
    return socket_.GetSocket().local_endpoint(*error);
}

boost::asio::ip::tcp::endpoint BoostTcpStream::remote_endpoint(boost::system::error_code* error) const {
    return socket_.GetSocket().remote_endpoint(*error);
}

boost::asio::ip::tcp::endpoint BoostTcpStream::local_endpoint() const {
    return socket_.GetSocket().local_endpoint();
}

boost::asio::ip::tcp::endpoint BoostTcpStream::remote_endpoint() const {
    return socket_.GetSocket().remote_endpoint();
}

void BoostTcpStream::async_write(const std::vector<boost::asio::const_buffer>& buffers, WriteHandlerType&& handler) {
    // At most one write is outstanding, so the previous one no longer reads these.
    writeBuffers_.assign(buffers.begin(), buffers.end());
    boost::asio::async_write(socket_, ConstBufferRange(writeBuffers_),
                             boost::asio::bind_executor(executor_, std::move(handler)));
}

void BoostTcpStream::async_read_some(const boost::asio::mutable_buffer& buffer, ReadHandlerType&& handler) {
    socket_.AsyncReadSome(buffer, boost::asio::bind_executor(executor_, std::move(handler)));
}

void BoostTcpStream::async_handshake(HandshakeHandlerType&& handler) {
    handler(boost::system::error_code());
}

boost::system::error_code BoostTcpStream::handshake() {
    return boost::system::error_code();
}

}  // namespace network
}  // namespace tavrin
