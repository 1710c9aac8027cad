#include "CommonTest/LoopbackPorts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace tavrin {
namespace test {
namespace {

// A TCP socket of this process on `port` of the address (IPv4 or IPv6 text), listening or only bound;
// -1 when the host cannot bind it.
int BindTcp(const char* address, uint16_t port, bool listening) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(*v4);
    } else if (inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        family = AF_INET6;
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof(*v6);
    } else {
        return -1;
    }
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0 ||
        (listening && listen(fd, 1) != 0)) {
        const int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        errno = error;
        return -1;
    }
    return fd;
}

// A server that took a chosen port is seen wherever loopback connections reach it, and is told apart
// from another process's server on the port, from a socket that only is bound, and from a server on
// another address.
TEST(LoopbackPortsTest, ListeningIsSeenForTheProcessWhoseSocketLoopbackConnectionsReach) {
    const struct {
        const char* address;
        bool listening;
        bool seen;
    } cases[] = {
        {"127.0.0.1", true, true}, {"0.0.0.0", true, true},     {"::1", true, true},
        {"::", true, true},        {"127.0.0.1", false, false}, {"127.0.0.2", true, false},
    };
    for (const auto& c : cases) {
        const uint16_t port = FreeLoopbackTcpPort();
        ASSERT_NE(port, 0);
        const int fd = BindTcp(c.address, port, c.listening);
        if (fd < 0) {
            // A host without IPv6 has no such address to bind.
            if (std::strchr(c.address, ':') == nullptr) {
                ADD_FAILURE() << "could not bind " << c.address << " port " << port << ": " << std::strerror(errno);
            }
            continue;
        }
        EXPECT_EQ(ListensOnLoopback(getpid(), port), c.seen) << c.address << (c.listening ? "" : " (bound)");
        EXPECT_FALSE(ListensOnLoopback(1, port)) << c.address << ": another process";
        close(fd);
        EXPECT_FALSE(ListensOnLoopback(getpid(), port)) << c.address << ": closed";
    }
}

}  // namespace
}  // namespace test
}  // namespace tavrin
