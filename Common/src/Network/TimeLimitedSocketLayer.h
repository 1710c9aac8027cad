#pragma once

#include "Environment/BoostTcpSocket.h"

#include <sys/uio.h>

#include <chrono>
#include <cstddef>

#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>

namespace tavrin {
namespace network {

// The transport under a TLS stream: a TCP socket whose asynchronous operations pass straight
// through and whose blocking reads and writes (the TLS engine's synchronous handshake and shutdown)
// give up with timed_out at a deadline. The blocking operations never change the socket's blocking
// mode, so they may run while asynchronous ones are pending.
class TimeLimitedSocketLayer {
public:
    using executor_type = environment::BoostTcpSocket::executor_type;
    using lowest_layer_type = environment::BoostTcpSocket::lowest_layer_type;
    using Clock = std::chrono::steady_clock;

    explicit TimeLimitedSocketLayer(environment::BoostTcpSocket& socket) : socket_(socket) {}

    // Blocking reads and writes after this point fail with timed_out; without a deadline they wait
    // as long as the connection lasts.
    void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }
    void ClearDeadline() { deadline_ = Clock::time_point::max(); }

    template <typename Buffers, typename Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        socket_.AsyncReadSome(buffers, std::forward<Handler>(handler));
    }
    template <typename Buffers, typename Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        socket_.AsyncWriteSome(buffers, std::forward<Handler>(handler));
    }

    template <typename Buffers>
    size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
        iovec vectors[kMaxVectors];
        const size_t count = ToVectors(buffers, vectors);
        return Transfer(true, vectors, count, error);
    }
    template <typename Buffers>
    size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
        iovec vectors[kMaxVectors];
        const size_t count = ToVectors(buffers, vectors);
        return Transfer(false, vectors, count, error);
    }

    executor_type get_executor() { return socket_.get_executor(); }
    lowest_layer_type& lowest_layer() { return socket_.lowest_layer(); }
    const lowest_layer_type& lowest_layer() const { return socket_.lowest_layer(); }

    environment::BoostTcpSocket& GetSocket() { return socket_; }
    const environment::BoostTcpSocket& GetSocket() const { return socket_; }

private:
    static constexpr size_t kMaxVectors = 16;

    template <typename Buffers>
    static size_t ToVectors(const Buffers& buffers, iovec* vectors) {
        size_t count = 0;
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers) && count < kMaxVectors; ++it) {
            boost::asio::const_buffer buffer(*it);
            if (buffer.size() == 0) {
                continue;
            }
            vectors[count].iov_base = const_cast<void*>(buffer.data());
            vectors[count].iov_len = buffer.size();
            ++count;
        }
        return count;
    }

    // One non-blocking receive or send, after waiting (until the deadline) for the socket to be ready.
    size_t Transfer(bool reading, iovec* vectors, size_t count, boost::system::error_code& error);

    environment::BoostTcpSocket& socket_;
    Clock::time_point deadline_ = Clock::time_point::max();
};

}  // namespace network
}  // namespace tavrin
