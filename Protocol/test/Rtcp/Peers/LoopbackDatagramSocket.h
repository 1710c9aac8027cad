/*
 * Owns one IPv4 datagram descriptor from construction to destruction and lets a test exchange
 * packets with a peer on the same host. The constructor binds it and reads the chosen port back,
 * which a test can then pass to the peer. Receive and SendTo work on that one descriptor, so
 * replies leave from the port the peer already knows, and datagrams not yet received wait in the
 * kernel's queue.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {

// A UDP socket on 127.0.0.1 with a port the system picks, for a peer to send to or to hear from.
class LoopbackDatagramSocket {
public:
    LoopbackDatagramSocket() : descriptor_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is still zero here, which makes bind pick a free one; getsockname then
        // overwrites the address with the port chosen.
        if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot bind a loopback UDP socket");
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackDatagramSocket() { close(descriptor_); }
    // A copy would close the same descriptor a second time.
    LoopbackDatagramSocket(const LoopbackDatagramSocket&) = delete;
    LoopbackDatagramSocket& operator=(const LoopbackDatagramSocket&) = delete;

    uint16_t GetPort() const { return port_; }

    // The next datagram, or an empty one when none came within the time-out.
    std::vector<uint8_t> Receive(std::chrono::milliseconds timeout) const {
        // A time-out gives 0 and an error a negative result; both end as an empty datagram.
        pollfd fd{descriptor_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) {
            return {};
        }
        // Larger than any UDP payload over IPv4 (65507 octets), so nothing is cut off.
        std::vector<uint8_t> buffer(65536);
        // Does not block even if the datagram that woke poll has been discarded since, which keeps
        // the wait within the time-out.
        const ssize_t received = recv(descriptor_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // An empty result can also be a datagram without payload.
        buffer.resize(received < 0 ? 0 : static_cast<size_t>(received));
        return buffer;
    }

    void SendTo(uint16_t port, const std::vector<uint8_t>& datagram) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        sendto(descriptor_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
               sizeof(address));
    }

private:
    const int descriptor_;
    uint16_t port_ = 0;
};

}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
