#include "Network/TimeLimitedSocketLayer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>

#include <boost/asio/error.hpp>

namespace tavrin {
namespace network {
namespace {

// Milliseconds left until the deadline for poll: -1 for none, rounded up so that a wait never ends
// before the deadline.
int RemainingMilliseconds(TimeLimitedSocketLayer::Clock::time_point deadline) {
    if (deadline == TimeLimitedSocketLayer::Clock::time_point::max()) {
        return -1;
    }
    const auto now = TimeLimitedSocketLayer::Clock::now();
    if (now >= deadline) {
        return 0;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

}  // namespace

size_t TimeLimitedSocketLayer::Transfer(bool reading, iovec* vectors, size_t count, boost::system::error_code& error) {
    error.clear();
    auto& socket = socket_.GetSocket();
    if (!socket.is_open()) {
        error = boost::asio::error::bad_descriptor;
        return 0;
    }
    if (count == 0) {
        return 0;
    }
    const int descriptor = socket.native_handle();
    msghdr message{};
    message.msg_iov = vectors;
    message.msg_iovlen = count;
    for (;;) {
        const ssize_t result = reading ? ::recvmsg(descriptor, &message, MSG_DONTWAIT)
                                       : ::sendmsg(descriptor, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (result > 0) {
            return static_cast<size_t>(result);
        }
        if (result == 0 && reading) {
            error = boost::asio::error::eof;
            return 0;
        }
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = boost::system::error_code(errno, boost::system::system_category());
            return 0;
        }
        const int timeout = RemainingMilliseconds(deadline_);
        if (timeout == 0) {
            error = boost::asio::error::timed_out;
            return 0;
        }
        pollfd waitFor{descriptor, static_cast<short>(reading ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&waitFor, 1, timeout);
        if (ready < 0 && errno != EINTR) {
            error = boost::system::error_code(errno, boost::system::system_category());
            return 0;
        }
        // Ready, interrupted or timed out: try again; the deadline check above ends a timed-out wait.
    }
}

}  // namespace network
}  // namespace tavrin
