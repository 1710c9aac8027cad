#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace test {

inline sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Ports the kernel just handed out on the loopback interface, all distinct: every probe socket stays
// bound until the last port is chosen. The caller binds them again right after; another process may
// take one meanwhile, so a server started on them is retried on failure. 0 where no port was given.
template <size_t N>
std::array<uint16_t, N> FreeLoopbackPorts(int type = SOCK_STREAM) {
    std::array<int, N> sockets{};
    std::array<uint16_t, N> ports{};
    for (size_t i = 0; i < N; ++i) {
        sockets[i] = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address = LoopbackAddress(0);
        socklen_t length = sizeof(address);
        if (sockets[i] >= 0 && bind(sockets[i], reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(sockets[i], reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            ports[i] = ntohs(address.sin_port);
        }
    }
    for (int fd : sockets) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return ports;
}

inline uint16_t FreeLoopbackTcpPort() {
    return FreeLoopbackPorts<1>(SOCK_STREAM)[0];
}
inline uint16_t FreeLoopbackUdpPort() {
    return FreeLoopbackPorts<1>(SOCK_DGRAM)[0];
}

// Whether a TCP connection to the loopback port is accepted (it is closed at once).
inline bool AcceptsOnLoopback(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const sockaddr_in address = LoopbackAddress(port);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

}  // namespace test
}  // namespace tavrin
