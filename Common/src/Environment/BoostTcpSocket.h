#pragma once

#include "Environment/IoService.h"
#include "Environment/PreIoServiceWorkHandler.h"

#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

namespace tavrin {
namespace environment {

// A TCP socket of a loop whose asynchronous completions run inside the loop's per-handler hook. It
// also serves as the lowest layer of the library's streams (plain and TLS), whose operations come
// through async_read_some and async_write_some. Created closed; moving leaves the source closed.
class BoostTcpSocket {
public:
    using SocketType = boost::asio::ip::tcp::socket;
    using executor_type = SocketType::executor_type;
    using lowest_layer_type = SocketType::lowest_layer_type;

    static constexpr const char* kAsyncReadSomeDescription = "BoostTcpSocket::AsyncReadSome";
    static constexpr const char* kAsyncWriteSomeDescription = "BoostTcpSocket::AsyncWriteSome";
    static constexpr const char* kAsyncConnectDescription = "BoostTcpSocket::AsyncConnect";

    explicit BoostTcpSocket(IoService& ioService)
        : preIoServiceWorkProvider_(&ioService.GetPreIoServiceWorkProvider()), socket_(ioService.GetIoContext()) {}
    BoostTcpSocket(BoostTcpSocket&& other) noexcept = default;
    BoostTcpSocket& operator=(BoostTcpSocket&&) = delete;
    // Closes an open descriptor without lingering, so destruction never blocks.
    ~BoostTcpSocket();

    template <typename Buffers, typename Handler>
    void AsyncReadSome(const Buffers& buffers, Handler&& handler) {
        socket_.async_read_some(buffers,
                                MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncReadSomeDescription,
                                                            std::forward<Handler>(handler)));
    }

    template <typename Buffers, typename Handler>
    void AsyncWriteSome(const Buffers& buffers, Handler&& handler) {
        socket_.async_write_some(buffers,
                                 MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncWriteSomeDescription,
                                                             std::forward<Handler>(handler)));
    }

    // Opens the socket for the endpoint's protocol when needed; the handler never runs inside the call.
    template <typename Handler>
    void AsyncConnect(const boost::asio::ip::tcp::endpoint& endpoint, Handler&& handler) {
        auto wrapped = MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncConnectDescription,
                                                   std::forward<Handler>(handler));
        if (!socket_.is_open()) {
            boost::system::error_code error;
            socket_.open(endpoint.protocol(), error);
            if (error) {
                boost::asio::post(socket_.get_executor(),
                                  [wrapped = std::move(wrapped), error]() mutable { wrapped(error); });
                return;
            }
        }
        socket_.async_connect(endpoint, std::move(wrapped));
    }

    // The stream concept of the library, so that streams can be layered on this socket.
    template <typename Buffers, typename Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        AsyncReadSome(buffers, std::forward<Handler>(handler));
    }
    template <typename Buffers, typename Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        AsyncWriteSome(buffers, std::forward<Handler>(handler));
    }
    template <typename Buffers>
    size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        return socket_.read_some(buffers, error);
    }
    template <typename Buffers>
    size_t read_some(const Buffers& buffers) {
        return socket_.read_some(buffers);
    }
    template <typename Buffers>
    size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
        return socket_.write_some(buffers, error);
    }
    template <typename Buffers>
    size_t write_some(const Buffers& buffers) {
        return socket_.write_some(buffers);
    }
    executor_type get_executor() { return socket_.get_executor(); }
    lowest_layer_type& lowest_layer() { return socket_.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const { return socket_.lowest_layer(); }

    SocketType& GetSocket() { return socket_; }
    const SocketType& GetSocket() const { return socket_; }

private:
    const IoService::PreIoServiceWorkProvider* preIoServiceWorkProvider_;
    SocketType socket_;
};

}  // namespace environment
}  // namespace tavrin
