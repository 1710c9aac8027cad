/*
 * Tests how one STUN connection is picked from several, first the cost calculation alone and then
 * the whole selection. CostTable feeds fixed figures from FakeConnection into the calculator. The
 * fixture below it builds real connections, gives them a ping and a pong at chosen times and
 * registers them in a collection, from which the strategy takes the cheapest one that qualifies.
 * Choosing also marks the connection as selected, which lowers its cost the next time, so the
 * order of calls matters in these tests. They all share one settable clock, and time moves for the
 * strategy only when a test advances it.
 */
#include "Common/Network/Endpoint.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunConnectionPriorityCalculator.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

// A connection whose figures the test sets.
class FakeConnection final : public IStunConnection {
public:
    // Getters with no field behind them answer with a constant, so a cost in the table can vary
    // only through the fields at the end of the class.
    StunMessageTime GetCreationTime() const override { return {}; }
    boost::optional<std::shared_ptr<network::SenderReceiverSocketAddressPair>> TryGetSenderReceiverSocketAddressPair()
        const override {
        return boost::none;
    }
    const network::LocalSocketIdAndRemoteAddress& GetLocalSocketIdAndRemoteAddress() const override { return key; }
    bool HasCredentials(StunLocalRemoteType) const override { return true; }
    const sdp::IceCredentials& GetCredentials(StunLocalRemoteType) const override { return credentials; }
    void SetLastIncomingPingTime(const StunMessageTime&) override {}
    StunMessageTime GetLastIncomingPingTime() const override { return {}; }
    void SetLastOutgoingPingTime(const StunMessageTime&, const std::shared_ptr<parsing::StunMessage>&) override {}
    void SetLastIncomingPongTime(const StunMessageTime&, const std::shared_ptr<parsing::StunMessage>&) override {}
    StunMessageTime GetLastOutgoingPingTime() const override { return {}; }
    StunMessageTime GetLastIncomingPongTime() const override { return {}; }
    boost::optional<StunMessagePingPongTime> GetLastVerifiedLocallyInitiatedPingPongTime() const override {
        return boost::none;
    }
    bool TryMatchResponseMessageToRequest(const StunMessageTime&, const std::shared_ptr<parsing::StunMessage>&,
                                          std::shared_ptr<TimeAndStunMessage>*) override {
        return false;
    }
    uint32_t GetPriority() const override { return 0; }
    bool HasValidRequestResponse() const override { return true; }
    bool IsNew(const StunMessageTime&) const override { return isNew; }
    // Without a round trip it returns false and leaves `out` alone; the table expects kUnranked
    // for that case.
    bool TryGetWeightedRtt(StunMessageDuration* out) const override {
        if (!rtt) {
            return false;
        }
        *out = *rtt;
        return true;
    }
    // The time passed in is ignored: the overdue figure is whatever the test stored, not worked
    // out from a clock.
    StunMessageDuration GetOverdueStunPacketDuration(const StunMessageTime&) const override { return overdue; }
    double GetReliability() const override { return reliability; }
    void SetSelected(bool value, const StunMessageTime&) override { selected = value; }
    // The out parameter is not written, so a caller must not read a selection time from it.
    bool IsSelected(StunMessageTime*) const override { return selected; }
    void Print(std::ostream* stream) const override { *stream << "FakeConnection"; }

    network::LocalSocketIdAndRemoteAddress key{network::SocketId(network::ProtocolType::kUdp, network::Port(1)),
                                               nullptr};
    sdp::IceCredentials credentials;
    boost::optional<StunMessageDuration> rtt;
    bool isNew = false;
    bool selected = false;
    StunMessageDuration overdue{0};
    double reliability = 1.0;
};

// One row of inputs and the cost expected for them. The lower cost wins, so a credit is subtracted
// and a penalty added.
struct CostCase {
    const char* name;
    boost::optional<StunMessageDuration> rtt;
    bool selected;
    bool isNew;
    StunMessageDuration overdue;
    double reliability;
    bool anyConnectionIsNew;
    uint64_t cost;
};

// The costs are 1,000,000 plus the round trip in microseconds, less 50,000 if selected or 30,000
// if only new. Missing reliability adds 100,000 times the shortfall and overdue time 0.2 per
// microsecond, and both rates double while any connection is new. In the last row 10 ms gives
// 1,010,000, reliability 0.5 adds 0.5 x 200,000 = 100,000 and 1 s overdue adds 1,000,000 x 0.4 =
// 400,000, which makes 1,510,000.
TEST(StunConnectionPriorityCalculatorTest, CostTable) {
    const std::vector<CostCase> cases = {
        {"40 ms, reliable", StunMessageDuration(40ms), false, false, 0us, 1.0, false, 1040000},
        {"60 ms selected", StunMessageDuration(60ms), true, false, 0us, 1.0, false, 1010000},
        {"100 ms selected", StunMessageDuration(100ms), true, false, 0us, 1.0, false, 1050000},
        {"new and unselected", StunMessageDuration(60ms), false, true, 0us, 1.0, true, 1030000},
        {"new and selected: only the selection counts", StunMessageDuration(60ms), true, true, 0us, 1.0, true, 1010000},
        {"reliability 0.75", StunMessageDuration(40ms), false, false, 0us, 0.75, false, 1065000},
        {"reliability 0.75 while some are new", StunMessageDuration(40ms), false, false, 0us, 0.75, true, 1090000},
        {"overdue 100 ms", StunMessageDuration(40ms), false, false, 100ms, 1.0, false, 1060000},
        {"overdue 100 ms while some are new", StunMessageDuration(40ms), false, false, 100ms, 1.0, true, 1080000},
        {"no round trip yet", boost::none, false, false, 0us, 1.0, false, StunConnectionPriorityCalculator::kUnranked},
        {"unreliable and overdue while new", StunMessageDuration(10ms), false, false, 1s, 0.5, true, 1510000},
    };
    const StunConnectionPriorityCalculator calculator(nullptr);
    for (const auto& c : cases) {
        // A new object for each row, so no figure carries over from the row before.
        FakeConnection connection;
        connection.rtt = c.rtt;
        connection.selected = c.selected;
        connection.isNew = c.isNew;
        connection.overdue = c.overdue;
        connection.reliability = c.reliability;
        EXPECT_EQ(calculator.CalculatePriority(connection, c.anyConnectionIsNew, StunMessageTime(100s)), c.cost)
            << c.name;
    }
}

class ActiveStunConnectionSelectionTest : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared, and each of these uses earlier ones,
    // so the declarations at the end of the class must keep their order. The factory and the
    // strategy get the same clock, and the strategy reads the same collection that Add fills.
    ActiveStunConnectionSelectionTest()
        : clock_(std::make_shared<tavrin::test::SettableTimeProvider>(100000000)),
          eventHandlers_(std::make_shared<const event::EventHandlerFactory>(
              std::make_shared<const disposable::DisposableFactory>())),
          factory_(std::make_shared<const StunConnectionFactory>(
              clock_, std::make_shared<const StunRequestMessageTrackerFactory>(), eventHandlers_)),
          collection_(std::make_shared<StunConnectionCollection>(eventHandlers_)),
          logger_(std::make_shared<logging::Logger>("IceTest", boost::none, false)),
          strategy_(std::make_shared<ActiveStunConnectionSelectionStrategy>(
              clock_, std::make_shared<const StunConnectionPriorityCalculator>(logger_), collection_, logger_)),
          provider_(sdp::SdpCandidateAttributeComponentIdType::kRtp, strategy_, logger_) {}

    // Not registered, never pinged.
    std::shared_ptr<StunConnection> Create(uint16_t port, bool disabled) {
        sdp::IceCredentials local;
        local.isSet = true;
        local.username = "AAAAaaaaAAAAaaaa";
        local.disabled = disabled;
        // Copied after `disabled` is set, so both sides carry the flag and differ only in the
        // username.
        sdp::IceCredentials remote = local;
        remote.username = "BBBB";
        // The remote port is what tells the connections of a test apart; the local endpoint is the
        // same for all of them.
        const auto remoteEndpoint = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
        const auto localEndpoint = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000));
        const auto candidate = std::make_shared<StunCandidate>(
            StunCandidateOrigin::kApplication, sdp::SdpCandidateAttributeCandidateType::kHost,
            std::unordered_set<sdp::SdpCandidateAttributeComponentIdType>{}, local, remote, remoteEndpoint, 1);
        return factory_->CreateStunConnection(
            candidate, network::SocketId(network::ProtocolType::kUdp, network::Port(5000)),
            std::make_shared<network::SenderReceiverSocketAddressPair>(remoteEndpoint, localEndpoint));
    }

    // A registered connection with one measured round trip (mean rtt, no deviation), answered `pongAge` ago
    // and no longer new.
    std::shared_ptr<StunConnection> Add(uint16_t port, std::chrono::microseconds rtt,
                                        std::chrono::microseconds pongAge = 1s, bool disabled = false) {
        // Works backwards from now: with a round trip of 40 ms and an age of 6 s the pong is
        // placed 6 s ago and the ping 6.04 s ago. The ping is recorded first, because the response
        // has to find a request with its transaction id.
        auto connection = Create(port, disabled);
        const StunMessageTime now = clock_->GetSteadyClockTimePoint();
        const StunMessageTime pong = now - pongAge;
        parsing::StunTransactionId id{};
        // Only the low byte of the port is kept, 0x71 for 6001 and 0x72 for 6002, so the ports
        // used in one test must differ in that byte.
        id[0] = static_cast<uint8_t>(port);
        auto request = codec_.messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                                parsing::StunMessageMethod::kBinding);
        // Writing is what brings the id to the request; the bytes themselves are not needed.
        codec_.Write(request, id);
        connection->SetLastOutgoingPingTime(pong - rtt, request);
        auto response = codec_.messageFactory->CreateStunMessage(parsing::StunMessageClass::kSuccessResponse,
                                                                 parsing::StunMessageMethod::kBinding);
        // Each response is read by a codec of its own, which lives in readers_ until the test
        // ends.
        readers_.emplace_back();
        connection->SetLastIncomingPongTime(pong, readers_.back().Read(codec_.Write(response, id)));
        // Registered last, so the connection already has its round trip and its pong when it
        // enters the collection.
        EXPECT_TRUE(collection_->TryAddConnection(connection));
        return connection;
    }

    // A request of ours, still unanswered, sent now.
    void Ping(const std::shared_ptr<StunConnection>& connection, uint8_t idByte) {
        parsing::StunTransactionId id{};
        id[0] = idByte;
        // Add leaves this byte at zero, so an id made here cannot equal one of its ids, whatever
        // idByte is.
        id[1] = 0xee;
        auto request = codec_.messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                                parsing::StunMessageMethod::kBinding);
        codec_.Write(request, id);
        connection->SetLastOutgoingPingTime(clock_->GetSteadyClockTimePoint(), request);
    }

    // More than a query: the connection chosen is also marked as selected, so a call can change
    // the costs seen by the next one. Null means that no connection qualified. It asks the
    // strategy directly and does not go through provider_.
    std::shared_ptr<StunConnection> Select() {
        std::shared_ptr<StunConnection> chosen;
        strategy_->TryGetActiveStunConnection(sdp::SdpCandidateAttributeComponentIdType::kRtp, &chosen);
        return chosen;
    }

    StunCodec codec_;
    std::vector<StunCodec> readers_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_;
    std::shared_ptr<const event::EventHandlerFactory> eventHandlers_;
    std::shared_ptr<const StunConnectionFactory> factory_;
    std::shared_ptr<StunConnectionCollection> collection_;
    std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<ActiveStunConnectionSelectionStrategy> strategy_;
    ActiveStunConnectionProvider provider_;
};

// The 20 ms by which the other connection is faster is less than the 50 ms credit of the selected
// one, so no switch happens.
TEST_F(ActiveStunConnectionSelectionTest, TheSelectedConnectionKeepsItsPlaceBy50Milliseconds) {
    const auto fast = Add(6001, 40ms, 6s);
    const auto slow = Add(6002, 60ms, 6s);
    slow->SetSelected(true, clock_->GetSteadyClockTimePoint());
    // 1,040,000 against 1,010,000.
    EXPECT_EQ(Select(), slow);
    EXPECT_TRUE(slow->IsSelected(nullptr));
    EXPECT_FALSE(fast->IsSelected(nullptr));
}

TEST_F(ActiveStunConnectionSelectionTest, SelectionFollowsTheCostAndThePongLimit) {
    const auto a = Add(6001, 60ms, 6s);
    EXPECT_EQ(Select(), a);
    const auto b = Add(6002, 40ms, 6s);
    // 60 ms selected costs 1,010,000, 40 ms unselected 1,040,000: the selected one stays.
    EXPECT_EQ(Select(), a);
    // It would cost 1,001,000, less than the 1,010,000 of the selected one, so only the age of its
    // answer keeps it out. The limit is exclusive: exactly 15 s is already too old.
    const auto c = Add(6003, 1ms, 15s);
    // 15 s since its last answer: out, however cheap.
    EXPECT_EQ(Select(), a);
    EXPECT_FALSE(c->IsSelected(nullptr));
    clock_->Advance(9s);
    // a and b answered 15 s ago now: nothing qualifies, a stays marked selected.
    std::shared_ptr<StunConnection> chosen;
    // Failing to find a connection does not clear the mark on the previous one.
    EXPECT_FALSE(provider_.TrySetActiveStunConnection(&chosen));
    EXPECT_TRUE(a->IsSelected(nullptr));
    (void)b;
}

TEST_F(ActiveStunConnectionSelectionTest, CheaperConnectionTakesOverAndTheProviderFollows) {
    const auto slow = Add(6001, 100ms, 6s);
    std::shared_ptr<StunConnection> chosen;
    ASSERT_TRUE(provider_.TrySetActiveStunConnection(&chosen));
    EXPECT_EQ(chosen, slow);
    // Here the lead is 60 ms, more than the 50 ms credit, so the new connection takes over.
    const auto fast = Add(6002, 40ms, 6s);
    // 100 ms selected costs 1,050,000, 40 ms 1,040,000.
    ASSERT_TRUE(provider_.TrySetActiveStunConnection(nullptr));
    // The call above passed no out parameter, so the new choice is read back from the provider.
    EXPECT_EQ(*provider_.GetLastActiveStunConnection(), fast);
    EXPECT_TRUE(fast->IsSelected(nullptr));
    // A switch clears the old mark; otherwise two connections would get the credit for being
    // selected.
    EXPECT_FALSE(slow->IsSelected(nullptr));
}

// A last answer 20 s ago rules out an ordinary connection, yet one of the same age whose
// credentials are disabled is still taken when nothing else qualifies.
TEST_F(ActiveStunConnectionSelectionTest, FallsBackToAConnectionWithStunSwitchedOff) {
    const auto stale = Add(6001, 40ms, 20s);
    EXPECT_EQ(Select(), nullptr);
    const auto disabled = Add(6002, 40ms, 20s, true);
    EXPECT_EQ(Select(), disabled);
    EXPECT_TRUE(disabled->IsSelected(nullptr));
    (void)stale;
}

// The choice is kept between packets; every one of these changes must still move it as a fresh ranking would.
TEST_F(ActiveStunConnectionSelectionTest, KeptChoiceFollowsAdditionsAndRemovals) {
    const auto slow = Add(6001, 100ms, 6s);
    EXPECT_EQ(Select(), slow);
    // Asked again with nothing changed, so this call goes through the kept choice.
    EXPECT_EQ(Select(), slow);
    // At 1,020,000 it beats the selected connection's 1,050,000, so the kept choice has to be
    // dropped as soon as the collection grows.
    const auto fast = Add(6002, 20ms, 6s);
    EXPECT_EQ(Select(), fast);
    EXPECT_EQ(Select(), fast);
    // The connection removed is the selected one; keeping it would hand out a connection that is
    // no longer registered.
    collection_->RemoveConnection(fast);
    EXPECT_EQ(Select(), slow);
    EXPECT_TRUE(slow->IsSelected(nullptr));
    collection_->RemoveConnection(slow);
    // Set beforehand to a connection, so that the null below proves a failed call clears the out
    // parameter.
    std::shared_ptr<StunConnection> chosen = slow;
    EXPECT_FALSE(strategy_->TryGetActiveStunConnection(sdp::SdpCandidateAttributeComponentIdType::kRtp, &chosen));
    EXPECT_EQ(chosen, nullptr);
    // Never pinged: nothing but the collection itself changes.
    const auto disabled = Create(6003, true);
    ASSERT_TRUE(collection_->TryAddConnection(disabled));
    EXPECT_EQ(Select(), disabled);
}

TEST_F(ActiveStunConnectionSelectionTest, KeptChoiceFollowsAFreshAnswer) {
    const auto kept = Add(6001, 60ms, 6s);
    const auto stale = Add(6002, 1ms, 20s);
    EXPECT_EQ(Select(), kept);
    EXPECT_EQ(Select(), kept);
    // The same 1 ms round trip again, answered now: back within the pong limit and cheaper than the kept one.
    parsing::StunTransactionId id{};
    // Must differ from the 0x72 that Add used for port 6002, so that the answer belongs to this
    // request.
    id[0] = 0x77;
    auto request = codec_.messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                            parsing::StunMessageMethod::kBinding);
    codec_.Write(request, id);
    stale->SetLastOutgoingPingTime(clock_->GetSteadyClockTimePoint() - 1ms, request);
    // A ping on its own does not count as a sign of life: the last answer is still 20 s old.
    EXPECT_EQ(Select(), kept);
    auto response = codec_.messageFactory->CreateStunMessage(parsing::StunMessageClass::kSuccessResponse,
                                                             parsing::StunMessageMethod::kBinding);
    readers_.emplace_back();
    stale->SetLastIncomingPongTime(clock_->GetSteadyClockTimePoint(), readers_.back().Read(codec_.Write(response, id)));
    // Now 1,001,000 stands against 1,010,000 for the kept one, so the answer alone must cause a
    // new ranking.
    EXPECT_EQ(Select(), stale);
    EXPECT_FALSE(kept->IsSelected(nullptr));
}

TEST_F(ActiveStunConnectionSelectionTest, KeptChoiceFollowsTheClock) {
    // Each advance adds to the ones before it. The age of the last answer from port 6001 goes from
    // 14 s to 14.999999 s, then to exactly 15 s, where it drops out, and then to 16 s.
    struct Step {
        const char* name;
        std::chrono::microseconds advance;
        uint16_t expectedPort;
    };
    // cheap answered 14 s ago; backup, dearer, 1 s ago. No state changes: only the clock moves.
    const std::vector<Step> steps = {
        {"cheap is within the limit", 0us, 6001},
        {"last tick within the limit", 999999us, 6001},
        {"one tick past the limit", 1us, 6002},
        {"backup stays", 1s, 6002},
    };
    // While it qualifies it wins easily: 970,000 once selected, against 1,200,000 for the backup.
    // The switch can therefore only come from the age limit.
    const auto cheap = Add(6001, 20ms, 14s);
    const auto backup = Add(6002, 200ms, 1s);
    for (const auto& step : steps) {
        clock_->Advance(step.advance);
        const auto chosen = Select();
        // Fatal, because later steps build on this one, and because a null would otherwise pass
        // for port 6002 in the comparison below.
        ASSERT_NE(chosen, nullptr) << step.name;
        EXPECT_EQ(chosen == cheap ? 6001 : 6002, step.expectedPort) << step.name;
    }
    EXPECT_TRUE(backup->IsSelected(nullptr));
    EXPECT_FALSE(cheap->IsSelected(nullptr));
}

TEST_F(ActiveStunConnectionSelectionTest, KeptChoiceGivesWayToAGrowingOverdue) {
    const auto kept = Add(6001, 60ms, 6s);
    const auto other = Add(6002, 40ms, 6s);
    kept->SetSelected(true, clock_->GetSteadyClockTimePoint());
    // 60 ms selected costs 1,010,000, 40 ms 1,040,000.
    EXPECT_EQ(Select(), kept);
    // From here on one request is open and no answer follows, so its cost can grow through the
    // clock alone.
    Ping(kept, 1);
    EXPECT_EQ(Select(), kept);
    // Due after its 60 ms round trip; then 0.2 per microsecond overdue: past 150 ms overdue it is dearer.
    clock_->Advance(60ms + 140ms);
    // 140 ms overdue adds 28,000: 1,038,000 is still below 1,040,000.
    EXPECT_EQ(Select(), kept);
    // Now 160 ms overdue adds 32,000, and 1,042,000 is above the other's 1,040,000.
    clock_->Advance(20ms);
    EXPECT_EQ(Select(), other);
    // The new choice holds, as it now has the credit itself and costs 990,000.
    EXPECT_EQ(Select(), other);
}

TEST_F(ActiveStunConnectionSelectionTest, KeptChoiceStillWritesThePrioritiesOfTheMoment) {
    // Must exist before the first Select, whose log line is one of the two counted below.
    tavrin::test::CapturingLogSink sink;
    const auto kept = Add(6001, 60ms, 6s);
    EXPECT_EQ(Select(), kept);
    // Within the logger's 2 s throttle: nothing written.
    EXPECT_EQ(Select(), kept);
    // Two clocks are at work. This one moves the age of the answer from 6 s to 9 s, still within
    // the limit, while the logger's throttle runs on real time and needs the sleep below.
    clock_->Advance(3s);
    std::this_thread::sleep_for(2100ms);
    EXPECT_EQ(Select(), kept);
    std::vector<std::string> lines;
    // Other messages may reach the sink as well, so only the lines with priorities are kept.
    for (const auto& line : sink.Lines()) {
        if (line.message.find("Priorities [") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    // Three calls but two lines, since the second call fell within the throttle. Fatal, because
    // both entries are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    // Ranked unselected first, then kept as the selected one, answered 3 s longer ago.
    EXPECT_NE(lines[0].find("Port=6001, Priority=1060000, TimeSinceLastIncomingPong=6s] with selected connection ["),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("Port=6001, Priority=1010000, TimeSinceLastIncomingPong=9s] with selected connection ["),
              std::string::npos)
        << lines[1];
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
