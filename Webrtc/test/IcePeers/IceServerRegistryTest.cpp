#include "IcePeerTestSupport.h"

#include "CommonTest/CapturingLogSink.h"
#include "ProtocolTest/LoopbackUdpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

bool Logged(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    return sink.Contains(text);
}

// URLs that cannot be used are reported, each its own way, and complete at once: with nothing left to
// wait for the registration fails and gathering ends within the call.
TEST(IceServerRegistryTest, UnusableUrlsAreReportedAndEndGatheringAtOnce) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    RtcIceServer secure;
    secure.urls = {"turns:127.0.0.1:5349", "stuns:127.0.0.1", "stun:127.0.0.1:65536", "stun:", "ftp://example.org"};
    RtcIceServer empty;
    AgentOverSocket f({"127.0.0.1"}, {secure, empty}, loopback.GetServer());
    EXPECT_FALSE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
    EXPECT_EQ(f.Candidates().size(), 1u);
    EXPECT_TRUE(Logged(sink, "We don't currently handle turns addresses [turns:127.0.0.1:5349]"));
    EXPECT_TRUE(Logged(sink, "We don't currently handle stuns addresses [stuns:127.0.0.1]"));
    EXPECT_TRUE(Logged(sink, "Unable to parse url [stun:127.0.0.1:65536]"));
    EXPECT_TRUE(Logged(sink, "Unable to parse url [ftp://example.org]"));
}

// A STUN server that never answers cannot hold gathering open: the time-out ends it, once.
TEST(IceServerRegistryTest, ASilentServerEndsGatheringAtTheTimeOut) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    protocol::stun::test::IceUdpTestSocket silent;
    RtcIceServer server;
    server.urls = {"stun:127.0.0.1:" + std::to_string(silent.GetPort())};
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 300ms);
    // Raised on the server's timer thread.
    std::atomic<int> completions{0};
    const auto registration =
        f.agent->RegisterOnIceGatheringStateChangeHandler([&completions](const std::shared_ptr<IIceAgent>& agent) {
            completions += agent->GetIceGatheringState() == RtcIceGatheringStateType::kComplete ? 1 : 0;
            return true;
        });
    f.stack.StartPinging();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);
    while (f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < start + 10s) {
        f.Step();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
    EXPECT_GE(elapsed, 250ms);
    EXPECT_LT(elapsed, 5s);
    for (int i = 0; i < 40; ++i) {
        f.Step();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.Candidates().size(), 1u);
    EXPECT_TRUE(Logged(sink, "Gathering of server candidates timed out"));
}

// When the media sections are gone before the answers come, nothing is reported and nothing crashes.
TEST(IceServerRegistryTest, GatheringEndsWithTheMediaSections) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    protocol::stun::test::IceUdpTestSocket silent;
    RtcIceServer server;
    server.urls = {"stun:127.0.0.1:" + std::to_string(silent.GetPort())};
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 200ms);
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    f.collection = {};
    f.description.reset();
    const auto until = std::chrono::steady_clock::now() + 600ms;
    while (std::chrono::steady_clock::now() < until) {
        f.Step();
    }
    // The work ended with its holders: no end of gathering comes from it.
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);
    EXPECT_EQ(f.Candidates().size(), 1u);
}

// A TURN server whose TCP connection is refused: the refusal is reported and the URL completes at once,
// so gathering ends long before its time-out; a TURN URL without transport is UDP and is still being set
// up. (TURN over TCP to a listening server: IceServerRegistryCoturnTest.)
TEST(IceServerRegistryTest, TurnOverTcpRefusedIsReportedAndCompletesTheUrl) {
    protocol::dtls::test::LoopbackUdpServer loopback;
    const tavrin::test::CapturingLogSink sink;
    protocol::stun::test::IceUdpTestSocket silent;
    const std::string port = std::to_string(silent.GetPort());
    RtcIceServer server;
    server.urls = {"turn:127.0.0.1:" + port + "?transport=tcp", "turn:127.0.0.1:" + port};
    server.username = std::string("user");
    server.credential = std::string("password");
    AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer(), 2s);
    f.stack.StartPinging();
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection));
    const auto start = std::chrono::steady_clock::now();
    while (!Logged(sink, "Unable to create socket for address [") && std::chrono::steady_clock::now() < start + 1s) {
        f.Step();
    }
    EXPECT_TRUE(Logged(sink, "Unable to create socket for address ["));
    // The UDP URL waits for its silent server.
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);

    server.urls = {"turn:127.0.0.1:" + port + "?transport=tcp"};
    AgentOverSocket tcpOnly({"127.0.0.1"}, {server}, loopback.GetServer(), 5s);
    tcpOnly.stack.StartPinging();
    const auto tcpStart = std::chrono::steady_clock::now();
    tcpOnly.agent->TryProvideMediaAndSocketsCollection(nullptr, tcpOnly.collection);
    while (tcpOnly.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
           std::chrono::steady_clock::now() < tcpStart + 5s) {
        tcpOnly.Step();
    }
    EXPECT_EQ(tcpOnly.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
    EXPECT_LT(std::chrono::steady_clock::now() - tcpStart, 2s);
    EXPECT_EQ(tcpOnly.Candidates().size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
