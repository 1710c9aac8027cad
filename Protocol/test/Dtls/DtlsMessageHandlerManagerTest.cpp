/*
 * Exercises the manager that routes a socket's DTLS datagrams to one handler per address pair,
 * with real engines on an in-memory network and timers moved by hand. A datagram goes through the
 * fixture's Receive to TryHandleMessage, where it must come from a pair ICE has validated and
 * consist of whole records before an engine is made or reused for it. Initialize settles the
 * active or passive role and belongs before the first datagram, since an undecided manager acts as
 * passive. The tests judge the outcome from outside: by what the network has sent, how many
 * disposables the socket holds, the delays of the created timers and the drop counters.
 */
#include "Common/System/InputDropCounter.h"
#include "Dtls/DtlsMessageHandlerManager.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "DtlsEngineTestSupport.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/InMemoryNetwork.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavrin::test::CapturedWarnings;

// The expected values are milliseconds. The rows agree with one and a half round trips plus 50 ms,
// raised to at least 500 ms, with 200 ms more for the passive side. For 400 ms that gives 600 + 50
// = 650 active and 850 passive.
TEST(DtlsMessageHandlerManagerTimeoutTest, TheInitialRetransmissionTimeoutFollowsRoundTripAndRole) {
    struct Case {
        std::optional<std::chrono::microseconds> roundTripTime;
        int64_t active;
        int64_t passive;
    };
    // A missing round trip is a case of its own, 1000 ms, and differs from a measured zero, which
    // gets the 500 ms floor. At 300 ms the formula just meets the floor, 450 + 50 = 500. The
    // 333333 us row pins truncation: the result lies just under 550 and must come out as 549.
    const Case cases[] = {
        {std::nullopt, 1000, 1200}, {0us, 500, 700},         {200000us, 500, 700}, {300000us, 500, 700},
        {400000us, 650, 850},       {1000000us, 1550, 1750}, {333333us, 549, 749},
    };
    for (const Case& testCase : cases) {
        // The trace shows -1 for the missing round trip, so a failure there can be told from one
        // in the zero row.
        SCOPED_TRACE(testCase.roundTripTime ? testCase.roundTripTime->count() : -1);
        EXPECT_EQ(
            DtlsMessageHandlerManager::CalculateInitialRetransmissionTimeout(testCase.roundTripTime, true).count(),
            testCase.active);
        EXPECT_EQ(
            DtlsMessageHandlerManager::CalculateInitialRetransmissionTimeout(testCase.roundTripTime, false).count(),
            testCase.passive);
    }
}

class DtlsMessageHandlerManagerTest : public ::testing::Test {
protected:
    // CreateDtlsMessageHandler is called on the concrete class, while the factory's result is held
    // through the interface. The cast yields null if the factory ever returns another
    // implementation, and the tests would then crash on the call.
    std::shared_ptr<DtlsMessageHandlerManager> Manager() {
        return std::dynamic_pointer_cast<DtlsMessageHandlerManager>(manager_);
    }

    // Builds a new object on each call, with a loopback remote at the given port and the socket's
    // own endpoint as local. Tests call it repeatedly for one peer, so they also depend on pairs
    // being matched by their addresses and not by pointer.
    std::shared_ptr<network::SenderReceiverSocketAddressPair> PairFrom(uint16_t port) {
        return std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port)),
            socket_->GetLocalEndpoint());
    }

    // Makes a real engine bound to the fixture's socket. It passes false for the role flag; the
    // test that starts a handshake itself passes true instead.
    std::shared_ptr<IOpenSslDtlsHandler> Engine(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        return services_.openSslDtlsHandlerFactory->CreateOpenSslDtlsHandler(false, DtlsTestIdentities::First(), pair,
                                                                             socket_, std::nullopt, services_.logger);
    }

    bool Receive(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        return Receive(pair, clientHello_);
    }
    bool Receive(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                 const std::vector<uint8_t>& bytes) {
        // The buffer needs a name because the view only refers to it and must stay valid for the
        // whole call.
        const memory::Buffer2 datagram = BufferOf(bytes);
        return manager_->TryHandleMessage(memory::Buffer2View<const uint8_t*>(datagram), socket_, pair);
    }

    // Members are initialised in the order they are declared, and the later initialisers use the
    // earlier ones: the socket comes from network_, and manager_ needs the socket, the media
    // description, the context manager, the ICE connections and the timers. Moving manager_ up
    // would hand it unbuilt objects.
    DtlsTestServices services_{std::make_shared<tavrin::test::SettableTimeProvider>()};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<InMemoryNetwork> network_ = std::make_shared<InMemoryNetwork>();
    std::shared_ptr<InMemoryDatagramSocket> socket_ = network_->CreateSocket(5000);
    std::shared_ptr<FakeDtlsIceConnections> iceConnections_ = std::make_shared<FakeDtlsIceConnections>();
    std::shared_ptr<IDtlsContextManager> contextManager_ =
        services_.dtlsContextManagerFactory->CreateDtlsContextManager(iceConnections_, DtlsTestIdentities::First(),
                                                                      services_.logger);
    std::shared_ptr<FakeDtlsMediaDescription> localMedia_ = std::make_shared<FakeDtlsMediaDescription>();
    std::shared_ptr<IDtlsMessageHandlerManager> manager_ = services_.dtlsMessageHandlerManagerFactory->CreateManager(
        socket_->GetSocketId(), localMedia_, contextManager_, iceConnections_, timers_, services_.logger);
    // A genuine hello taken from a separate client engine, so the manager's server engine has
    // something it can really answer. Hand-written bytes could pass the record check but would
    // draw no reply.
    std::vector<uint8_t> clientHello_ = [] {
        EnginePair engines;
        engines.Initialize();
        memory::Buffer2 hello;
        engines.client->TryStartHandshake(&hello);
        return BytesOf(hello);
    }();
};

TEST_F(DtlsMessageHandlerManagerTest, APairWithoutIceValidationLeavesNoStateAndMakesTheRolePassive) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const tavrin::test::UnthrottledWarnings unthrottled;
    tavrin::test::CapturingLogSink sink;
    // The counter is static and may already hold drops from other tests in the process, so the
    // test compares differences and not totals.
    const uint64_t dropsBefore = system::InputDropCounter::CountOf("dtls-unvalidated-source");
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(Receive(PairFrom(7000)));
    }
    EXPECT_TRUE(sink.Contains("without being ready to receive it: DtlsPlaintextMessage["));
    EXPECT_EQ(system::InputDropCounter::CountOf("dtls-unvalidated-source") - dropsBefore, 3u);
    // An engine shows up as a disposable on its socket, which makes this count the way to see
    // whether one was created.
    EXPECT_EQ(socket_->GetDisposableCount(), 0u) << "no engine was made";
    CapturedWarnings warnings;
    // The datagrams came before Initialize and left the role at passive, reported as 0. Asking for
    // active now is therefore a change from 0 to 1, and it is warned about.
    manager_->Initialize(true, nullptr);
    EXPECT_TRUE(warnings.Contains("old value [0], new value [1]."));
}

TEST_F(DtlsMessageHandlerManagerTest, AValidatedPairGetsItsHandlerOnTheFirstDatagram) {
    manager_->Initialize(false, nullptr);
    iceConnections_->Add(PairFrom(7000))->roundTripTime = 200000us;
    EXPECT_TRUE(Receive(PairFrom(7000)));
    EXPECT_EQ(socket_->GetDisposableCount(), 1u);
    // 200 ms gives 300 + 50 = 350 ms, which is raised to 500, and the passive side adds 200: 700
    // ms, recorded here in microseconds.
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, 700000us) << "passive, 200 ms round trip";
    ASSERT_FALSE(network_->GetSent().empty()) << "the server answered";
    // The same pair reuses its handler.
    EXPECT_TRUE(Receive(PairFrom(7000)));
    EXPECT_EQ(socket_->GetDisposableCount(), 1u);
}

// A validated peer's datagram reaches the engine only when its records, each a 13-byte header and the
// length it gives, fill it exactly; anything else is counted and makes no engine.
TEST_F(DtlsMessageHandlerManagerTest, ADatagramWhoseRecordsDoNotFillItIsCountedAndMakesNoHandler) {
    manager_->Initialize(false, nullptr);
    // The peer is validated so that a refusal further down can only be due to the records and not
    // to the source.
    iceConnections_->Add(PairFrom(7000));
    // Takes the bytes by value, so the caller's hello stays intact. The length is the last two
    // bytes of the 13-byte header, high byte first: 300 is 0x012C and is stored as 0x01, 0x2C.
    const auto withLength = [](std::vector<uint8_t> bytes, size_t length) {
        bytes[11] = static_cast<uint8_t>(length >> 8);
        bytes[12] = static_cast<uint8_t>(length);
        return bytes;
    };
    // The hello is a single record, so everything behind its header is payload.
    const size_t helloLength = clientHello_.size() - 13;
    auto trailing = clientHello_;
    trailing.push_back(0);
    auto twoRecords = clientHello_;
    twoRecords.insert(twoRecords.end(), clientHello_.begin(), clientHello_.end());
    auto secondTooLong = twoRecords;
    // Changes the low length byte of the second record. The first record stays correct, so a check
    // that stopped after one record would let this datagram through.
    secondTooLong[clientHello_.size() + 12] += 1;
    // A bare header that claims 65535 bytes. Grown to 40 bytes, it has 27 behind it, so trusting
    // the field would read far past the end.
    auto huge = std::vector<uint8_t>{0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    huge.resize(40, 0xab);
    // The cases miss the exact fit from both sides, by one byte where possible. The 12-byte one
    // ends inside the length field, so the size has to be checked before the length is read.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> malformed = {
        {"a length one byte past the end", withLength(clientHello_, helloLength + 1)},
        {"a length one byte short of the end", withLength(clientHello_, helloLength - 1)},
        {"a byte after the last record", trailing},
        {"a second record one byte past the end", secondTooLong},
        {"a header of 12 bytes", std::vector<uint8_t>(clientHello_.begin(), clientHello_.begin() + 12)},
        {"a record of 65535 bytes in 40", huge},
    };
    const tavrin::test::UnthrottledWarnings unthrottled;
    for (const auto& [name, bytes] : malformed) {
        SCOPED_TRACE(name);
        tavrin::test::CapturingLogSink sink;
        const uint64_t before = system::InputDropCounter::CountOf("dtls-malformed-record");
        EXPECT_FALSE(Receive(PairFrom(7000), bytes));
        EXPECT_EQ(system::InputDropCounter::CountOf("dtls-malformed-record") - before, 1u);
        EXPECT_TRUE(sink.Contains("]: its records do not fill it exactly"));
        EXPECT_EQ(socket_->GetDisposableCount(), 0u) << "no engine was made";
    }
    // The hello as it is, and twice in one datagram, reach the engine.
    EXPECT_TRUE(Receive(PairFrom(7000)));
    EXPECT_EQ(socket_->GetDisposableCount(), 1u);
    const uint64_t before = system::InputDropCounter::CountOf("dtls-malformed-record");
    // The result is ignored on purpose: what the engine makes of two more hellos is not the point
    // here, only that the record check does not count them.
    Receive(PairFrom(7000), twoRecords);
    EXPECT_EQ(system::InputDropCounter::CountOf("dtls-malformed-record"), before);
}

// The second pair has the same remote but a local address other than the socket's. It was never
// added as validated, so it is accepted only because the lookup goes by the socket's own endpoint.
TEST_F(DtlsMessageHandlerManagerTest, ADatagramToAnotherLocalAddressReachesTheHandlerOfTheSocketsEndpoint) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    manager_->Initialize(false, nullptr);
    iceConnections_->Add(PairFrom(7000));
    EXPECT_TRUE(Receive(PairFrom(7000)));
    const auto viaOther = std::make_shared<network::SenderReceiverSocketAddressPair>(
        PairFrom(7000)->GetRemoteEndpoint(), std::make_shared<network::Endpoint>(boost::asio::ip::udp::endpoint(
                                                 boost::asio::ip::make_address_v4("127.0.0.2"), 5000)));
    const size_t sent = network_->GetSent().size();
    EXPECT_TRUE(Receive(viaOther));
    EXPECT_EQ(socket_->GetDisposableCount(), 1u) << "no second engine";
    // An answer proves that the datagram got as far as the engine; the return value alone would
    // not show that.
    EXPECT_GT(network_->GetSent().size(), sent) << "the repeated hello was answered";
}

TEST_F(DtlsMessageHandlerManagerTest, HandlersAreMadeOncePerPairAndAtMostKMaximumHandlers) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturedWarnings warnings;
    const auto first = Manager()->CreateDtlsMessageHandler(PairFrom(7000), Engine(PairFrom(7000)), std::nullopt);
    EXPECT_TRUE(warnings.Contains("DtlsMessageHandlerManager needs to be initialized"));
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, 1200000us) << "undecided counts as passive";
    // The second call brings a new engine, but the handler already registered for the pair is
    // returned and the new engine is not used.
    EXPECT_EQ(Manager()->CreateDtlsMessageHandler(PairFrom(7000), Engine(PairFrom(7000)), std::nullopt), first);
    EXPECT_TRUE(warnings.Contains("Trying to add a dtls handler for an address pair that already has one ["));

    manager_->Initialize(true, nullptr);
    // Port 7000 already has a handler, so this loop adds one fewer than the maximum: with 64 it
    // runs from 7001 to 7063.
    for (uint16_t port = 7001; port < 7000 + DtlsMessageHandlerManager::kMaximumHandlers; ++port) {
        ASSERT_TRUE(Manager()->CreateDtlsMessageHandler(PairFrom(port), Engine(PairFrom(port)), std::nullopt));
    }
    tavrin::test::CapturingLogSink sink;
    EXPECT_EQ(Manager()->CreateDtlsMessageHandler(PairFrom(8000), Engine(PairFrom(8000)), std::nullopt), nullptr);
    EXPECT_TRUE(sink.Contains("the socket has [64] already"));
    // With any pair now counted as validated, the refusal of port 8001 comes from the full table
    // and not from ICE. It also shows that the limit holds for handlers made on receipt, not just
    // for direct calls.
    iceConnections_->AcceptAnyPair();
    EXPECT_FALSE(Receive(PairFrom(8001)));
}

// One manager is initialised repeatedly, so each step starts from the role left by the one before.
// The descriptions name the local side active throughout the first two steps; only the secure
// profile flag differs.
TEST_F(DtlsMessageHandlerManagerTest, TheRoleComesFromTheDescriptionsOnlyForSecureProfiles) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto remote = std::make_shared<FakeDtlsMediaDescription>();
    remote->setupRole = DtlsSetupRole::kPassive;
    localMedia_->setupRole = DtlsSetupRole::kActive;
    localMedia_->secureRtpProfile = false;
    services_.dtlsMessageHandlerManagerFactory->InitializeBasedOnActiveStatus(
        iceConnections_, DtlsTestIdentities::First(), manager_, localMedia_, remote, services_.logger);
    EXPECT_TRUE(localMedia_->registrations.empty()) << "plain RTP: passive, no initiator";

    localMedia_->secureRtpProfile = true;
    CapturedWarnings warnings;
    services_.dtlsMessageHandlerManagerFactory->InitializeBasedOnActiveStatus(
        iceConnections_, DtlsTestIdentities::First(), manager_, localMedia_, remote, services_.logger);
    EXPECT_EQ(localMedia_->registrations.size(), 1u);
    EXPECT_EQ(iceConnections_->GetListenerCount(), 1u);
    // The plain RTP step left the manager passive despite the active setup role, which is why the
    // secure step is seen as a change from 0 to 1.
    EXPECT_TRUE(warnings.Contains("old value [0], new value [1]."));

    // With a secure profile the local setup role is required. Leaving it out throws; no default is
    // assumed.
    localMedia_->setupRole.reset();
    EXPECT_ANY_THROW(services_.dtlsMessageHandlerManagerFactory->InitializeBasedOnActiveStatus(
        iceConnections_, DtlsTestIdentities::First(), manager_, localMedia_, remote, services_.logger));
}

TEST_F(DtlsMessageHandlerManagerTest, ClosingTheMonitorsStopsPendingRetransmissions) {
    manager_->Initialize(true, nullptr);
    const auto handler = Manager()->CreateDtlsMessageHandler(
        PairFrom(7000),
        services_.openSslDtlsHandlerFactory->CreateOpenSslDtlsHandler(true, DtlsTestIdentities::First(), PairFrom(7000),
                                                                      socket_, std::nullopt, services_.logger),
        std::nullopt);
    handler->InitiateDtlsHandshake(std::make_shared<FakeDtlsIceConnection>(PairFrom(7000)), socket_);
    ASSERT_EQ(network_->GetSent().size(), 1u);
    manager_->CloseResponseMonitors();
    // This is a real wait, because the engine here is a real one and OpenSSL measures its
    // retransmission time on the system clock. An active side without a round trip waits 1000 ms.
    // Without the sleep the engine would have nothing due, and the test would pass even if the
    // monitors were still running.
    std::this_thread::sleep_for(1050ms);
    timers_->AdvanceBy(2s);
    EXPECT_EQ(network_->GetSent().size(), 1u) << "no retransmission";
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
