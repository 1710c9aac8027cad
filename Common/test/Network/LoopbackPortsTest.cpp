#include "CommonTest/LoopbackPorts.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace test {
namespace {

// A loopback TCP socket of this process on `port`, listening or only bound.
int BindLoopback(uint16_t port, bool listening) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        (listening && listen(fd, 1) != 0)) {
        ADD_FAILURE() << "could not bind port " << port;
    }
    return fd;
}

// A server that took a chosen port is told apart from another process's on the same port, and from a
// socket that is bound but does not listen.
TEST(LoopbackPortsTest, ListeningIsSeenForTheProcessThatListensOnly) {
    const auto ports = FreeLoopbackPorts<2>();
    ASSERT_NE(ports[0], 0);
    ASSERT_NE(ports[1], 0);
    ASSERT_NE(ports[0], ports[1]);
    const int listening = BindLoopback(ports[0], true);
    const int bound = BindLoopback(ports[1], false);

    EXPECT_TRUE(ListensOnLoopback(getpid(), ports[0]));
    EXPECT_FALSE(ListensOnLoopback(getpid(), ports[1])) << "bound but not listening";
    EXPECT_FALSE(ListensOnLoopback(1, ports[0])) << "another process";

    close(listening);
    close(bound);
    EXPECT_FALSE(ListensOnLoopback(getpid(), ports[0])) << "closed";
}

}  // namespace
}  // namespace test
}  // namespace tavrin
