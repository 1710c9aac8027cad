#include "SharedSocketTestConnection.h"

#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunServer.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

constexpr char kUfragA[] = "AAAAAAAAAAAAAAAA";
constexpr char kUfragB[] = "BBBBBBBBBBBBBBBB";
constexpr char kPasswordA[] = "passwordOfConnectionA1";
constexpr char kPasswordB[] = "passwordOfConnectionB1";

const Bytes kDtls = {0x16, 0xFE, 0xFD, 0x00, 0x00};
const Bytes kRtp = {0x80, 0x60, 0x00, 0x01};
const Bytes kRtcp = {0x80, 0xC8, 0x00, 0x06};

struct DemultiplexerFixture {
    bool Read(const Bytes& bytes, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        return services.demultiplexer->TryHandleRead(services.socket, MakeBuffer(bytes), pair);
    }

    SharedSocketServices services;
    SharedSocketTestConnection a{services, kUfragA, kPasswordA};
    SharedSocketTestConnection b{services, kUfragB, kPasswordB};
};

// An authenticated request binds its pair to the connection it names; everything after it from that
// pair reaches that connection unread, whatever it names, and nothing reaches the other.
TEST(StunUsernameToSharedSocketDecoratorTest, AuthenticatedRequestBindsThePairAndTheRestFollows) {
    DemultiplexerFixture f;
    const Bytes requestA = f.services.BindingRequest(std::string(kUfragA) + ":remoteA", kPasswordA);
    const Bytes requestB = f.services.BindingRequest(std::string(kUfragB) + ":remoteB", kPasswordB);
    EXPECT_TRUE(f.Read(requestA, Pair(6001)));
    EXPECT_TRUE(f.Read(requestB, Pair(6002)));
    // Equal endpoints in new objects find the same route.
    EXPECT_TRUE(f.Read(kDtls, Pair(6001)));
    EXPECT_TRUE(f.Read(kRtp, Pair(6001)));
    EXPECT_TRUE(f.Read(kRtcp, Pair(6002)));
    EXPECT_TRUE(f.Read(requestB, Pair(6001))) << "a bound pair keeps its connection";
    EXPECT_EQ(f.a.reads, (std::vector<Bytes>{requestA, kDtls, kRtp, requestB}));
    EXPECT_EQ(f.b.reads, (std::vector<Bytes>{requestB, kRtcp}));
    ASSERT_FALSE(f.a.readers.empty());
    EXPECT_EQ(f.a.readers.front(), f.a.decorator) << "the decorator raises reads as itself";
    EXPECT_EQ(f.services.demultiplexer->GetRouteCount(), 2u);
    EXPECT_EQ(f.services.demultiplexer->GetReaderCount(), 0u);
}

// Datagrams anyone can send from unbound pairs: none binds a pair, reaches a connection or leaves
// state behind.
TEST(StunUsernameToSharedSocketDecoratorTest, HostileDatagramsBindAndGrowNothing) {
    DemultiplexerFixture f;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"USERNAME of A, integrity keyed with B's password",
         f.services.BindingRequest(std::string(kUfragA) + ":x", kPasswordB)},
        {"USERNAME of A, integrity keyed with a guess",
         f.services.BindingRequest(std::string(kUfragA) + ":x", "guess")},
        {"USERNAME of A without integrity", f.services.BindingRequest(std::string(kUfragA) + ":x", "")},
        {"unknown user name", f.services.BindingRequest("CCCCCCCCCCCCCCCC:x", kPasswordA)},
        {"short USERNAME and unknown pair", f.services.BindingRequest("AAAA:x", kPasswordA)},
        {"response from an unknown pair", f.services.BindingSuccess()},
        {"dtls", kDtls},
        {"rtp", kRtp},
        {"rtcp", kRtcp},
        {"turn channel data", {0x40, 0x00, 0x00, 0x04, 1, 2, 3, 4}},
        {"empty", {}},
        {"stun range garbage", {0x00, 0x01, 0x00, 0x08, 0xFF, 0xFF}},
    };
    uint16_t port = 7000;
    for (const Case& c : cases) {
        EXPECT_FALSE(f.Read(c.bytes, Pair(port++))) << c.name;
    }
    // A flood of new source ports with a spoofed request each.
    const Bytes spoofed = f.services.BindingRequest(std::string(kUfragA) + ":x", "guess");
    for (int i = 0; i < 600; ++i) {
        EXPECT_FALSE(f.Read(spoofed, Pair(static_cast<uint16_t>(20000 + i))));
    }
    EXPECT_TRUE(f.a.reads.empty());
    EXPECT_TRUE(f.b.reads.empty());
    EXPECT_EQ(f.services.demultiplexer->GetRouteCount(), 0u);
    EXPECT_EQ(f.services.demultiplexer->GetReaderCount(), 0u);
    // The legitimate request still binds afterwards.
    EXPECT_TRUE(f.Read(f.services.BindingRequest(std::string(kUfragA) + ":x", kPasswordA), Pair(7000)));
}

// A STUN message without USERNAME (a response to our own check or a STUN server's answer) binds only a
// pair that the connection's managers already talk to.
TEST(StunUsernameToSharedSocketDecoratorTest, MessageWithoutUsernameBindsAPairTheManagersKnow) {
    DemultiplexerFixture f;
    const auto server = UdpEndpoint("198.51.100.7", 3478);
    const protocol::stun::StunServerFactory serverFactory(
        f.services.timeProvider, std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>());
    const auto registration = f.b.serverManager->RegisterStunServer(
        serverFactory.CreateStunServer(network::LocalSocketIdAndRemoteAddress(f.b.decorator->GetSocketId(), server)));
    const auto fromServer =
        std::make_shared<network::SenderReceiverSocketAddressPair>(server, UdpEndpoint("192.0.2.100", 5000));
    EXPECT_FALSE(f.Read(f.services.BindingSuccess(), Pair(3478, "198.51.100.8")));
    EXPECT_TRUE(f.Read(f.services.BindingSuccess(), fromServer));
    EXPECT_EQ(f.b.ReadCount(), 1u);
    EXPECT_EQ(f.a.ReadCount(), 0u);
}

// Where checks are off, the remote candidate is a STUN connection that no STUN message ever names: the
// first datagram of any kind from its pair binds the pair to that connection; the same bytes from a
// pair no manager knows bind nothing.
TEST(StunUsernameToSharedSocketDecoratorTest, DatagramFromTheRemoteOfAConnectionWithoutChecksBindsItsPair) {
    DemultiplexerFixture f;
    const auto remote = Pair(6100);
    protocol::sdp::IceCredentials local{true, kUfragB, kPasswordB, true};
    const auto candidate = protocol::stun::StunCandidateFactory().CreateStunCandidate(
        protocol::stun::StunCandidateOrigin::kApplication, protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
        {protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp}, local,
        protocol::sdp::IceCredentials{true, "r", "p", true}, remote->GetRemoteEndpoint(), 1u);
    const auto connection =
        protocol::stun::StunConnectionFactory(
            f.services.timeProvider, std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>(),
            f.services.threading.eventHandlerFactory)
            .CreateStunConnection(candidate, f.b.decorator->GetSocketId(), remote);
    std::unique_ptr<disposable::IDisposable> registration;
    ASSERT_TRUE(f.b.connectionManager->TryRegisterStunConnection(connection, &registration));

    for (const auto& bytes : {kRtp, kDtls}) {
        EXPECT_FALSE(f.Read(bytes, Pair(6101))) << "a pair no manager knows";
    }
    EXPECT_TRUE(f.Read(kRtp, Pair(6100)));
    EXPECT_TRUE(f.Read(kRtcp, Pair(6100)));
    EXPECT_EQ(f.b.reads, (std::vector<Bytes>{kRtp, kRtcp}));
    EXPECT_TRUE(f.a.reads.empty());
    EXPECT_EQ(f.services.demultiplexer->GetRouteCount(), 1u);
}

TEST(StunUsernameToSharedSocketDecoratorTest, RegistrationsEndIndependently) {
    DemultiplexerFixture f;
    const Bytes requestA = f.services.BindingRequest(std::string(kUfragA) + ":r", kPasswordA);
    ASSERT_TRUE(f.Read(requestA, Pair(6001)));

    // Without its socket binding, A keeps its bound pairs but binds no new one.
    f.a.socketRegistration.reset();
    EXPECT_TRUE(f.Read(kRtp, Pair(6001)));
    EXPECT_FALSE(f.Read(requestA, Pair(6002)));
    EXPECT_EQ(f.a.ReadCount(), 2u);

    // Without its STUN managers, B's pairs are forgotten and must be learned again.
    const Bytes requestB = f.services.BindingRequest(std::string(kUfragB) + ":r", kPasswordB);
    ASSERT_TRUE(f.Read(requestB, Pair(6003)));
    f.b.usernameRegistration.reset();
    EXPECT_FALSE(f.Read(kRtp, Pair(6003)));
    EXPECT_FALSE(f.Read(requestB, Pair(6003)));
    EXPECT_EQ(f.b.ReadCount(), 1u);
    EXPECT_EQ(f.services.demultiplexer->GetRouteCount(), 1u);
}

TEST(StunUsernameToSharedSocketDecoratorTest, DuplicateAndEmptyRegistrationsAreRefused) {
    DemultiplexerFixture f;
    const auto other = f.services.proxy->CreateSharedSocketDecorator();
    tavrin::test::ExpectedDebugAssertions expected;
    auto sameName = f.services.demultiplexer->AddSocket(kUfragA, other);
    auto sameSocket = f.services.demultiplexer->AddSocket("DDDDDDDDDDDDDDDD", f.a.decorator);
    auto empty = f.services.demultiplexer->AddSocket("", other);
    auto emptyManagers = f.services.demultiplexer->AddStunUsername("", f.a.connectionManager, f.a.candidateManager,
                                                                   f.a.serverManager, f.a.localPasswords);
    auto sameManagers = f.services.demultiplexer->AddStunUsername(kUfragA, f.b.connectionManager, f.b.candidateManager,
                                                                  f.b.serverManager, f.b.localPasswords);
    EXPECT_EQ(expected.Count(), 5u);
    // The refused registrations change nothing, now or when they end.
    sameName.reset();
    sameSocket.reset();
    sameManagers.reset();
    EXPECT_TRUE(f.Read(f.services.BindingRequest(std::string(kUfragA) + ":r", kPasswordA), Pair(6001)));
    EXPECT_EQ(f.a.ReadCount(), 1u);
}

class ThrowingPasswordManager : public protocol::stun::IStunPasswordManager {
public:
    bool TryGetPassword(const std::string&, std::string*) const override {
        throw std::runtime_error("password manager failed");
    }
};

TEST(StunUsernameToSharedSocketDecoratorTest, ManagerExceptionsStayInside) {
    SharedSocketServices services;
    SharedSocketTestConnection a{services, kUfragA, kPasswordA};
    a.usernameRegistration.reset();
    a.usernameRegistration = services.demultiplexer->AddStunUsername(
        kUfragA, a.connectionManager, a.candidateManager, a.serverManager, std::make_shared<ThrowingPasswordManager>());
    bool result = true;
    EXPECT_NO_THROW(
        result = services.demultiplexer->TryHandleRead(
            services.socket, MakeBuffer(services.BindingRequest(std::string(kUfragA) + ":r", kPasswordA)), Pair(6001)));
    EXPECT_FALSE(result);
    EXPECT_EQ(a.ReadCount(), 0u);
}

// The route table is capped: the least recently used pair makes room.
TEST(StunUsernameToSharedSocketDecoratorTest, RoutesAreCappedLeastRecentlyUsedFirst) {
    DemultiplexerFixture f;
    const Bytes request = f.services.BindingRequest(std::string(kUfragA) + ":r", kPasswordA);
    const size_t cap = StunUsernameToSharedSocketDecorator::kMaximumRoutes;
    for (size_t i = 0; i < cap; ++i) {
        ASSERT_TRUE(f.Read(request, Pair(static_cast<uint16_t>(10000 + i))));
    }
    // The first pair is used again, so the second is the least recently used.
    EXPECT_TRUE(f.Read(kRtp, Pair(10000)));
    EXPECT_TRUE(f.Read(request, Pair(9000)));
    EXPECT_EQ(f.services.demultiplexer->GetRouteCount(), cap);
    EXPECT_TRUE(f.Read(kRtp, Pair(10000)));
    EXPECT_FALSE(f.Read(kRtp, Pair(10001)));
}

TEST(StunUsernameToSharedSocketDecoratorTest, UnboundTrafficLogsAreThrottled) {
    DemultiplexerFixture f;
    tavrin::test::CapturingLogSink sink;
    for (int i = 0; i < 50; ++i) {
        f.Read(kRtp, Pair(static_cast<uint16_t>(30000 + i)));
    }
    size_t lines = 0;
    for (const auto& line : sink.Lines()) {
        lines += line.message.find("that doesn't have a handler for it.") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
