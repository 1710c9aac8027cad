#include "Common/Network/ISharedSocketProxy.h"
#include "Common/Network/ISocketFactory.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/ITcpSocket.h"
#include "Common/Network/SocketId.h"

#include <cstdint>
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

// Worked by hand from the rule: each field is its value combined into seed 0, and the identity
// combines seed 0 with the type's hash and then the port's, all with the 64-bit step of Boost 1.78's
// hash_combine: k *= m; k ^= k >> 47; k *= m; h ^= k; h *= m; h += 0xe6546b64 (m = 0xc6a4a7935bd1e995).
// Combining 0 into seed 0 gives 0xe6546b64 (k stays 0, h stays 0 until the constant is added).
TEST(SocketIdTest, HashFollowsTheBoost178CombiningRule) {
    struct Case {
        ProtocolType type;
        uint16_t port;
        uint64_t hash;
    };
    const Case cases[] = {
        // C(C(0, 0xe6546b64), 0xe6546b64)
        {ProtocolType::kTcp, 0, 0x06a5924ba3389d7cULL},
        // type hash 0xbbddcb5b9bc10e60, port hash 0xb13f91c6d38e8055
        {ProtocolType::kUdp, 5000, 0xe57f2767ff2c48c5ULL},
        // port hash 0x51cef61fff65f510
        {ProtocolType::kTcp, 443, 0x22fc9abad73eebf5ULL},
        // port hash 0xc9302112b2d4adea
        {ProtocolType::kUdp, 65535, 0xa4f88827293f8fb4ULL},
    };
    static_assert(sizeof(size_t) == sizeof(uint64_t), "the rule is the 64-bit one");
    for (const auto& testCase : cases) {
        const SocketId id(testCase.type, Port(testCase.port));
        SCOPED_TRACE(Printed(id));
        EXPECT_EQ(testCase.hash, id.Hash());
        EXPECT_EQ(testCase.hash, std::hash<SocketId>()(id));
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
