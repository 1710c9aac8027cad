#include "ProtocolTest/Stun/CoturnServer.h"
#include "ProtocolTest/Stun/IceTestAgent.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"

#include "CommonTest/HostCapability.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

// coturn as the STUN server of a socket: its answer to our Binding request gives the socket's mapped
// address, which on loopback is the socket's own.
TEST(IceStunServerTest, CoturnReportsTheSocketsAddress) {
    if (!CoturnServer::IsInstalled()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
    }
    CoturnServer server;
    ASSERT_TRUE(server.WaitUntilReady()) << server.Output();
    const auto socket = std::make_shared<IceUdpTestSocket>();
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    IceTestAgent agent(socket, clock, timers, "TavrinIceUfrag16", "TavrinIcePassword22chr");
    agent.StartPinging();
    const auto stunServer = agent.AddStunServer(std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), server.GetPort())));

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (agent.discoveredAddresses.empty() && std::chrono::steady_clock::now() < deadline) {
        socket->Poll(20ms);
        // Ticks of the 3 s server pinger, so a lost request is asked again.
        clock->Advance(20ms);
        timers->AdvanceBy(20ms);
    }
    ASSERT_EQ(agent.discoveredAddresses.size(), 1u) << server.Output();
    EXPECT_EQ(agent.discoveredAddresses[0]->ToString(), "127.0.0.1");
    EXPECT_EQ(agent.discoveredPorts[0], socket->GetPort());
    EXPECT_TRUE(stunServer->HasValidRequestResponse());
    EXPECT_TRUE(stunServer->GetLastVerifiedLocallyInitiatedPingPongTime().has_value());
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
