#include "IcePeerTestSupport.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HostCapability.h"
#include "ProtocolTest/LoopbackUdpServer.h"
#include "ProtocolTest/Stun/CoturnServer.h"

#include "Common/Network/Endpoint.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// coturn as the STUN server of the agent's one socket: the host candidate comes at once, the
// server-reflexive one from coturn's answer (on loopback the socket's own address), and gathering
// completes although the other URLs of the list cannot be used.
TEST(IceServerRegistryCoturnTest, StunAnswerBecomesAServerReflexiveCandidateAndGatheringCompletes) {
    if (!protocol::stun::test::CoturnServer::IsInstalled()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
    }
    protocol::stun::test::CoturnServer coturn;
    ASSERT_TRUE(coturn.WaitUntilReady()) << coturn.Output();
    protocol::dtls::test::LoopbackUdpServer loopback;
    RtcIceServer server;
    const std::string port = std::to_string(coturn.GetPort());
    server.urls = {"stun:127.0.0.1:" + port, "turns:127.0.0.1:" + port, "stun:127.0.0.1:99999", "http://x"};
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer());
    f.stack.StartPinging();

    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    const std::string own = std::to_string(f.socket->GetPort());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < deadline) {
        f.Step();
    }
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete) << coturn.Output();
    const auto candidates = f.Candidates();
    ASSERT_EQ(candidates.size(), 2u) << coturn.Output();
    EXPECT_NE(candidates[0].find(" 1 udp 2130379007 127.0.0.1 " + own + " typ host generation 0"), std::string::npos)
        << candidates[0];
    EXPECT_TRUE(Has(candidates,
                    " 1 udp 1694171391 127.0.0.1 " + own + " typ srflx raddr 127.0.0.1 rport " + own + " generation 0"))
        << candidates[1];
    // Keep-alive answers add no further candidate.
    const auto later = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < later) {
        f.Step();
    }
    EXPECT_EQ(f.Candidates().size(), 2u);
}

// coturn as the TURN server of the agent's socket: the registry opens a TURN transport socket, the
// allocation's relayed address becomes a relayed candidate whose related address is the mapped one, and
// gathering completes when the server has answered.
TEST(IceServerRegistryCoturnTest, TurnAllocationBecomesARelayedCandidate) {
    if (!protocol::stun::test::CoturnServer::IsInstalled()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
    }
    protocol::stun::test::CoturnServer coturn;
    ASSERT_TRUE(coturn.WaitUntilReady()) << coturn.Output();
    protocol::dtls::test::LoopbackUdpServer loopback;
    RtcIceServer server;
    server.urls = {"turn:127.0.0.1:" + std::to_string(coturn.GetPort())};
    server.username = protocol::stun::test::CoturnServer::kUser;
    server.credential = protocol::stun::test::CoturnServer::kPassword;
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer());
    f.stack.StartPinging();

    tavrin::test::CapturingLogSink sink;
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection)) << [&] {
        std::string all;
        for (const auto& line : sink.Lines()) {
            all += line.message + "\n";
        }
        return all;
    }();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < deadline) {
        f.Step();
    }
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete) << coturn.Output();
    const auto candidates = f.Candidates();
    ASSERT_EQ(candidates.size(), 2u) << coturn.Output();
    EXPECT_NE(candidates[1].find(" 1 udp 16449791 127.0.0.1 "), std::string::npos) << candidates[1];
    EXPECT_NE(candidates[1].find(" typ relay raddr 127.0.0.1 rport "), std::string::npos) << candidates[1];
    std::cout << "relayed: " << candidates[1] << std::endl;
}

// A remote candidate makes the TURN client ask coturn for a permission; the confirmed permission gets
// a relayed socket set up on the connection socket, which the media sections keep and release.
TEST(IceServerRegistryCoturnTest, AConfirmedPermissionGetsARelayedSocketUntilTheMediaSectionsGo) {
    if (!protocol::stun::test::CoturnServer::IsInstalled()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
    }
    protocol::stun::test::CoturnServer coturn;
    ASSERT_TRUE(coturn.WaitUntilReady()) << coturn.Output();
    protocol::dtls::test::LoopbackUdpServer loopback;
    RtcIceServer server;
    server.urls = {"turn:127.0.0.1:" + std::to_string(coturn.GetPort()) + "?transport=udp"};
    server.username = protocol::stun::test::CoturnServer::kUser;
    server.credential = protocol::stun::test::CoturnServer::kPassword;
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer());
    f.stack.StartPinging();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < deadline) {
        f.Step();
    }
    ASSERT_EQ(f.Candidates().size(), 2u) << coturn.Output();

    protocol::stun::test::IceUdpTestSocket peer;
    f.stack.SetRemoteCredentials("PeerUfrag", "PeerPassword0123456789");
    f.stack.AddRemoteCandidate(std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), peer.GetPort())));
    deadline = std::chrono::steady_clock::now() + 10s;
    while (f.socketManager->Sockets().empty() && std::chrono::steady_clock::now() < deadline) {
        f.Step();
        peer.Poll(std::chrono::milliseconds(0));
    }
    const auto sockets = f.socketManager->Sockets();
    ASSERT_EQ(sockets.size(), 1u) << coturn.Output();
    EXPECT_EQ(sockets[0].rfind("TurnSocketReaderWriter[", 0), 0u) << sockets[0];

    f.collection = {};
    f.description.reset();
    deadline = std::chrono::steady_clock::now() + 5s;
    while (!f.socketManager->Sockets().empty() && std::chrono::steady_clock::now() < deadline) {
        f.Step();
    }
    EXPECT_TRUE(f.socketManager->Sockets().empty());
}

// TURN over TCP: the registry connects to coturn's TCP listener and reads the stream as whole messages;
// the allocation made over it becomes a relayed candidate, a remote candidate gets a permission, and the
// relayed socket's connectivity checks leave coturn's relayed address toward the peer.
TEST(IceServerRegistryCoturnTest, TurnOverTcpAllocatesAndRelaysToAPermittedPeer) {
    if (!protocol::stun::test::CoturnServer::IsInstalled()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
    }
    protocol::stun::test::CoturnServer coturn({}, protocol::stun::test::CoturnServer::Listeners::kUdpAndTcp);
    ASSERT_TRUE(coturn.WaitUntilReady()) << coturn.Output();
    protocol::dtls::test::LoopbackUdpServer loopback;
    RtcIceServer server;
    server.urls = {"turn:127.0.0.1:" + std::to_string(coturn.GetPort()) + "?transport=tcp"};
    server.username = protocol::stun::test::CoturnServer::kUser;
    server.credential = protocol::stun::test::CoturnServer::kPassword;
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer());
    f.stack.StartPinging();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < deadline) {
        f.Step();
    }
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete) << coturn.Output();
    const auto candidates = f.Candidates();
    ASSERT_EQ(candidates.size(), 2u) << coturn.Output();
    // "<foundation> 1 udp <priority> 127.0.0.1 <port> typ relay raddr 127.0.0.1 rport <port> ..."
    std::istringstream fields(candidates[1]);
    std::string foundation, component, transport, priority, address, type, relay;
    uint16_t relayedPort = 0;
    fields >> foundation >> component >> transport >> priority >> address >> relayedPort >> type >> relay;
    EXPECT_EQ(transport + " " + address + " " + type + " " + relay, "udp 127.0.0.1 typ relay") << candidates[1];
    EXPECT_NE(candidates[1].find(" raddr 127.0.0.1 rport "), std::string::npos) << candidates[1];

    const auto peer = std::make_shared<protocol::stun::test::IceUdpTestSocket>();
    // The checks of the relayed socket, told from the host socket's own by the port they come from.
    std::vector<std::vector<uint8_t>> relayed;
    const auto reading = peer->RegisterReadEventHandler(
        [&relayed, relayedPort](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            if (pair->GetRemoteEndpoint()->GetPort().GetValue() == relayedPort) {
                relayed.push_back(tavrin::crypto::test::BytesOf(data));
            }
            return true;
        });
    f.stack.SetRemoteCredentials("PeerUfrag", "PeerPassword0123456789");
    f.stack.AddRemoteCandidate(std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), peer->GetPort())));
    deadline = std::chrono::steady_clock::now() + 10s;
    while (relayed.empty() && std::chrono::steady_clock::now() < deadline) {
        f.Step();
        peer->Poll(std::chrono::milliseconds(0));
    }
    const auto sockets = f.socketManager->Sockets();
    ASSERT_EQ(sockets.size(), 1u) << coturn.Output();
    EXPECT_EQ(sockets[0].rfind("TurnSocketReaderWriter[ConnectionOrientedSocketReaderWriter[", 0), 0u) << sockets[0];
    ASSERT_FALSE(relayed.empty()) << coturn.Output();
    // A Binding request.
    ASSERT_GE(relayed[0].size(), 20u);
    EXPECT_EQ(relayed[0][0], 0x00);
    EXPECT_EQ(relayed[0][1], 0x01);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
