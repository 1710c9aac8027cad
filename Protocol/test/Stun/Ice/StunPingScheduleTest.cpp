#include "ProtocolTest/Stun/IceTestNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

// The times, relative to the start of the run, at which A sent binding requests to the port: the end
// of the 10 ms step in which each went out (a timer due at once fires in the first step).
std::vector<std::chrono::milliseconds> RunAndRecordRequests(IceTestNetwork& net, std::chrono::seconds duration,
                                                            uint16_t port) {
    std::vector<std::chrono::milliseconds> times;
    StunCodec codec;
    size_t seen = net.network->GetSent().size();
    for (std::chrono::milliseconds now(0); now < duration; now += 10ms) {
        const auto& sent = net.network->GetSent();
        for (; seen < sent.size(); ++seen) {
            const auto message = codec.Read(sent[seen].bytes);
            if (sent[seen].from->GetPort() == IceTestNetwork::kPortA && sent[seen].to->GetPort() == port &&
                message != nullptr && message->GetMessageClass() == parsing::StunMessageClass::kRequest) {
                times.push_back(now);
            }
        }
        net.Run(10ms);
    }
    return times;
}

// A candidate pair that is never answered: checked at once and every 500 ms while at most 30 s have
// passed, then left alone.
TEST(StunPingScheduleTest, UnansweredCandidatePairIsCheckedFor30Seconds) {
    IceTestNetwork net;
    net.network->SetDropFilter([](const dtls::test::InMemoryDatagram&) { return true; });
    net.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    net.a->StartPinging();
    const auto times = RunAndRecordRequests(net, 40s, IceTestNetwork::kPortB);
    ASSERT_EQ(times.size(), 61u);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i].count(), i == 0 ? 10 : 500 * static_cast<int64_t>(i)) << i;
    }
}

// A connection: every 500 ms for the 10 s after it was taken on, then every sixth expiry (3 s).
TEST(StunPingScheduleTest, ConnectionIsPingedFastWhileNewThenEveryThreeSeconds) {
    IceTestNetwork net;
    net.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    net.a->StartPinging();
    net.b->StartPinging();
    net.Run(20ms);
    ASSERT_EQ(net.a->finishedHandshakes.size(), 1u);
    const auto times = RunAndRecordRequests(net, 30s, IceTestNetwork::kPortB);
    std::vector<std::chrono::milliseconds> gaps;
    for (size_t i = 1; i < times.size(); ++i) {
        gaps.push_back(times[i] - times[i - 1]);
    }
    ASSERT_GT(gaps.size(), 20u);
    size_t fast = 0;
    while (fast < gaps.size() && gaps[fast] == 500ms) {
        ++fast;
    }
    // About 10 s of 500 ms gaps (the window counts from when the connection was taken on).
    EXPECT_GE(fast, 18u);
    EXPECT_LE(fast, 21u);
    ASSERT_LT(fast, gaps.size());
    EXPECT_LE(gaps[fast], 3000ms);
    for (size_t i = fast + 1; i < gaps.size(); ++i) {
        EXPECT_EQ(gaps[i], 3000ms) << i;
    }
    EXPECT_EQ(net.a->finishedHandshakes.size(), 1u);
}

// A STUN server that never answers is asked every 3 s for as long as it stays registered.
TEST(StunPingScheduleTest, UnansweredStunServerIsAskedEveryThreeSeconds) {
    IceTestNetwork net;
    net.network->SetDropFilter([](const dtls::test::InMemoryDatagram&) { return true; });
    net.a->StartPinging();
    net.a->AddStunServer(LoopbackEndpoint(3478));
    const auto times = RunAndRecordRequests(net, 10s, 3478);
    EXPECT_EQ(times, (std::vector<std::chrono::milliseconds>{10ms, 3000ms, 6000ms, 9000ms}));
}

// A socket whose dispatcher runs work only when its thread gets to it.
class DeferringSocket final : public dtls::test::InMemoryDatagramSocket {
public:
    using InMemoryDatagramSocket::InMemoryDatagramSocket;
    void Dispatch(std::function<void()>&& work, const char* description) override {
        Post(std::move(work), description);
    }
};

// Timer expiries only hand work to the socket's dispatcher: nothing is sent, and no candidate, tracker
// or collection is touched, until the socket's thread runs it.
TEST(StunPingScheduleTest, ExpiriesAreHandedToTheSocketsDispatcher) {
    IceTestNetwork net;
    const auto socket = std::make_shared<DeferringSocket>(net.network, 5001);
    IceTestAgent agent(socket, net.clock, net.timers, "CCCCccccCCCCcccc", "passwordOfAgentC123456");
    agent.SetRemoteCredentials("BBBBbbbbBBBBbbbb", "passwordOfAgentB123456");
    const auto candidate = agent.AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    agent.StartPinging();
    EXPECT_EQ(net.timers->GetCreatedTimerCount(), 1u);  // the connection pinger's
    net.Run(1s);
    EXPECT_TRUE(net.network->GetSent().empty());
    EXPECT_EQ(socket->RunPosted(), 1u);  // pinging of the pair begins: its timer is made and started
    EXPECT_EQ(net.timers->GetCreatedTimerCount(), 2u);
    net.clock->Advance(10ms);
    net.timers->AdvanceBy(10ms);
    EXPECT_TRUE(net.network->GetSent().empty());
    EXPECT_TRUE(IsNever(candidate->GetLastOutgoingPingTime()));
    EXPECT_EQ(socket->RunPosted(), 1u);
    EXPECT_EQ(net.network->GetSent().size(), 1u);
    EXPECT_FALSE(IsNever(candidate->GetLastOutgoingPingTime()));
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
