#include "Network/ISharedSocketProxy.h"
#include "Network/ISocketFactory.h"
#include "Network/ISocketManager.h"
#include "Network/ITcpSocket.h"
#include "Network/SocketId.h"

#include <sstream>
#include <type_traits>
#include <unordered_set>

#include <gtest/gtest.h>

namespace tavrin {
namespace network {
namespace {

// Every layer is usable wherever a dispatcher or an I/O-service based object is expected.
static_assert(std::is_base_of<threading::IDispatcher, ISocket>::value, "sockets dispatch");
static_assert(std::is_base_of<environment::IIoServiceBasedObject, ISocket>::value, "sockets know their loop");
static_assert(std::is_base_of<ISocket, ITcpSocket>::value, "TCP sockets are sockets");
static_assert(std::is_base_of<environment::IIoServiceBasedObject, ISharedSocketProxy>::value, "proxy knows its loop");

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

TEST(SocketIdTest, PrintsProtocolAndPort) {
    EXPECT_EQ("SocketId[type=udp, port=5000]", Printed(SocketId(ProtocolType::kUdp, Port(5000))));
    EXPECT_EQ("SocketId[type=tcp, port=0]", Printed(SocketId(ProtocolType::kTcp, Port(0))));
}

TEST(SocketIdTest, EqualOnlyWhenProtocolAndPortMatch) {
    const SocketId udp5000(ProtocolType::kUdp, Port(5000));
    EXPECT_EQ(udp5000, SocketId(ProtocolType::kUdp, Port(5000)));
    EXPECT_NE(udp5000, SocketId(ProtocolType::kTcp, Port(5000)));
    EXPECT_NE(udp5000, SocketId(ProtocolType::kUdp, Port(5001)));

    std::unordered_set<SocketId> ids{udp5000, SocketId(ProtocolType::kTcp, Port(5000)),
                                     SocketId(ProtocolType::kUdp, Port(5000))};
    EXPECT_EQ(2u, ids.size());
    EXPECT_EQ(std::hash<SocketId>()(udp5000), std::hash<SocketId>()(SocketId(ProtocolType::kUdp, Port(5000))));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
