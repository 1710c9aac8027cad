/*
 * Wraps a Boost.Asio UDP socket so that handlers of asynchronous receives and sends go through
 * MakePreIoServiceWorkHandler with the loop's provider and a description of the operation. The
 * constructor only ties a closed socket to the loop's io_context; opening and binding go through
 * GetSocket. Operations started directly on that inner socket bypass the hook.
 */
#pragma once

#include "Environment/IoService.h"
#include "Environment/PreIoServiceWorkHandler.h"

#include <utility>

#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace environment {

// A UDP socket of a loop whose asynchronous completions run inside the loop's per-handler hook.
// Closing or cancelling it ends pending operations with operation_aborted.
class BoostUdpSocket {
public:
    using SocketType = boost::asio::ip::udp::socket;

    static constexpr const char* kAsyncReceiveFromDescription = "BoostUdpSocket::AsyncReceiveFrom";
    static constexpr const char* kAsyncSendToDescription = "BoostUdpSocket::AsyncSendTo";

    explicit BoostUdpSocket(IoService& ioService)
        : preIoServiceWorkProvider_(&ioService.GetPreIoServiceWorkProvider()), socket_(ioService.GetIoContext()) {}
    // The source keeps a closed socket that still belongs to the same loop.
    BoostUdpSocket(BoostUdpSocket&&) noexcept = default;
    BoostUdpSocket& operator=(BoostUdpSocket&&) = delete;

    // handler(const boost::system::error_code&, size_t bytes)
    template <typename Buffers, typename Handler>
    void AsyncReceiveFrom(const Buffers& buffers, boost::asio::ip::udp::endpoint& sender, Handler&& handler) {
        // The buffers and the sender endpoint are filled when a datagram arrives, not during this
        // call, so both must stay alive until the handler runs.
        socket_.async_receive_from(buffers, sender,
                                   MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncReceiveFromDescription,
                                                               std::forward<Handler>(handler)));
    }

    template <typename Buffers, typename Handler>
    void AsyncSendTo(const Buffers& buffers, const boost::asio::ip::udp::endpoint& destination, Handler&& handler) {
        socket_.async_send_to(buffers, destination,
                              MakePreIoServiceWorkHandler(preIoServiceWorkProvider_, kAsyncSendToDescription,
                                                          std::forward<Handler>(handler)));
    }

    // Open while it holds a descriptor.
    bool IsOpen() const { return socket_.is_open(); }

    SocketType& GetSocket() { return socket_; }
    const SocketType& GetSocket() const { return socket_; }

private:
    // Points at a member of the IoService, which must therefore outlive this socket.
    const IoService::PreIoServiceWorkProvider* preIoServiceWorkProvider_;
    SocketType socket_;
};

}  // namespace environment
}  // namespace tavrin
