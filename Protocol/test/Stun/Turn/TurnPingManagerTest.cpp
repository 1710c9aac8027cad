/*
 * Drives the worker that keeps a TURN allocation alive for one socket, from the first Allocate
 * through permissions and renewals to its release, against a scripted server on an in-memory
 * network. The server answers when the test tells it to and the timers move when the test advances
 * them, so the number of requests at a given moment is exact. Listeners record announcements as
 * plain strings and counters. A test may add candidates, calls Start, then answers one request
 * after another; the last test needs no fixture and checks how a server record prints.
 */
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddress.h"
#include "Protocol/Stun/TurnPingManagersBySocketId.h"
#include "Stun/TurnPingManager.h"
#include "Stun/TurnPingManagerFactory.h"
#include "Stun/TurnServer.h"
#include "Stun/TurnServerFactory.h"
#include "Stun/TurnServerManager.h"
#include "Stun/TurnServerManagerFactory.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "FakeTurnCandidateSource.h"
#include "TurnServerDouble.h"
#include "TurnTestClient.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using parsing::StunMessageMethod;
using test::TurnServerDouble;
using namespace std::chrono_literals;

// The server double reports a literal 5000 as the mapped port, so the expected discovery texts
// hold only while this port has the same value.
constexpr uint16_t kClientPort = 5000;
constexpr uint16_t kServerPort = 3478;

// make_address throws on text that is not an IP address, so this takes literals and not host
// names.
std::shared_ptr<network::IEndpoint> Endpoint(const char* address, uint16_t port) {
    return network::EndpointFactory().CreateEndpoint(
        std::make_shared<network::IpAddress>(boost::asio::ip::make_address(address)), network::Port(port),
        network::ProtocolType::kUdp);
}

// The constructor builds everything but the ping manager, which leaves a test room to add
// candidates before the first Allocate goes out.
class TurnPingManagerTest : public ::testing::Test {
protected:
    TurnPingManagerTest() {
        // The server cannot deliver anything before it knows the client's endpoint, so this comes
        // ahead of every exchange.
        server_.SetClient(socket_->GetLocalEndpoint());
        sdp::IceCredentials credentials;
        credentials.username = TurnServerDouble::kUser;
        credentials.password = TurnServerDouble::kPassword;
        turnServer_ = TurnServerFactory().CreateTurnServer(credentials, server_.GetSocket()->GetLocalEndpoint());
        // The client uses the same socket and timers as the ping manager made in Start, so one
        // AdvanceBy moves both.
        client_ =
            std::make_unique<test::TurnTestClient>(socket_, timers_, turnServer_->GetRemoteEndpoint(), credentials);
        // The listeners go on before the server is registered, so that no event passes unrecorded.
        // They capture this, so their registrations have to end before the members they write to.
        discoveryRegistration_ = serverManager_->GetServerAddressDiscoveryEvent()->AddListener(
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                   const std::shared_ptr<network::IpAddress>& relayed, const network::Port& relayedPort,
                   const network::ProtocolType&, const std::shared_ptr<network::IpAddress>& mapped,
                   const network::Port& mappedPort) {
                // One text per announcement lets a test compare server, relayed and mapped address
                // together with the number and order of announcements.
                discoveries_.push_back(pair->GetRemoteEndpoint()->GetCompactName() + " relayed " + relayed->ToString() +
                                       ":" + std::to_string(relayedPort.GetValue()) + " mapped " + mapped->ToString() +
                                       ":" + std::to_string(mappedPort.GetValue()));
                return true;
            },
            "test");
        failureRegistration_ = serverManager_->GetServerAddressDiscoveryFailureEvent()->AddListener(
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
                ++failures_;
                return true;
            },
            "test");
        allRegistration_ = serverManager_->GetAllServersDiscoveredEvent()->AddListener(
            [this] {
                ++allDiscovered_;
                return true;
            },
            "test");
        // The registration is held so that the server stays known during the test. SetComplete
        // follows because no further server will come; the all-discovered event then fires once
        // this one has succeeded or failed.
        serverRegistration_ = serverManager_->RegisterTurnServer(turnServer_, socket_->GetSocketId());
        serverManager_->SetComplete();
    }

    // Creating the manager sends the first Allocate at once. Its handlers and managers are those
    // of client_, so the responses that the client reads reach the records behind the manager's
    // requests.
    void Start() {
        pingManager_ =
            TurnPingManagerFactory(services_.disposableFactory, logger_)
                .CreateTurnPingManager(socket_, turnServer_, timers_, client_->refreshHandler, client_->messageHandler,
                                       serverManager_, client_->allocationManager, candidates_,
                                       client_->createPermissionHandler, client_->permissionManager);
    }

    // Walks the whole list to keep the latest match and gives null if there is none, so a caller
    // that dereferences the result must know that the request went out. It serves where one timer
    // tick sends several requests and Last could return a different one.
    std::shared_ptr<parsing::StunMessage> LastOf(StunMessageMethod method) {
        std::shared_ptr<parsing::StunMessage> last;
        for (const auto& message : server_.Received()) {
            if (message->GetMessageMethod() == method) {
                last = message;
            }
        }
        return last;
    }

    // The count runs from the start of the test and includes requests already answered, so
    // expectations add up: 2 permissions, 4 after one renewal, 6 after two.
    size_t CountOf(StunMessageMethod method) {
        size_t count = 0;
        for (const auto& message : server_.Received()) {
            count += message->GetMessageMethod() == method ? 1 : 0;
        }
        return count;
    }

    // Order matters among these members: later ones are built from earlier ones and destroyed
    // before them. server_ needs network_, and serverManager_ needs services_, logger_ and
    // socket_.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("TURN", boost::none, false);
    std::shared_ptr<dtls::test::InMemoryNetwork> network_ = std::make_shared<dtls::test::InMemoryNetwork>();
    std::shared_ptr<dtls::test::InMemoryDatagramSocket> socket_ = network_->CreateSocket(kClientPort);
    TurnServerDouble server_{network_, kServerPort};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<test::FakeTurnCandidateSource> candidates_ = std::make_shared<test::FakeTurnCandidateSource>();
    std::shared_ptr<TurnServerManager> serverManager_ =
        TurnServerManagerFactory(services_.eventHandlerFactory, services_.disposableFactory, logger_)
            .CreateManager(socket_->GetSocketId());
    std::shared_ptr<TurnServer> turnServer_;
    std::unique_ptr<test::TurnTestClient> client_;
    // What the listeners recorded. These stand before the registrations, which therefore end
    // first.
    std::vector<std::string> discoveries_;
    int failures_ = 0;
    int allDiscovered_ = 0;
    std::unique_ptr<disposable::IDisposable> discoveryRegistration_;
    std::unique_ptr<disposable::IDisposable> failureRegistration_;
    std::unique_ptr<disposable::IDisposable> allRegistration_;
    std::unique_ptr<disposable::IDisposable> serverRegistration_;
    // Null until Start. Declared last and so destroyed first, while the client, the server manager
    // and the candidates still exist.
    std::shared_ptr<TurnPingManager> pingManager_;
};

TEST_F(TurnPingManagerTest, AGrantedAllocationIsAnnouncedConnectedToEachCandidateAndRenewedEveryMinute) {
    candidates_->Add(Endpoint("127.0.0.1", 6000));
    Start();
    // The allocation starts at once, on the socket's dispatcher.
    ASSERT_EQ(CountOf(StunMessageMethod::kAllocate), 1u);
    // The 401 with realm and nonce makes the client repeat its Allocate with credentials, and the
    // next Last returns that second request.
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    server_.AnswerSuccess(*server_.Last());
    EXPECT_EQ(discoveries_, std::vector<std::string>{"127.0.0.1:3478 relayed 127.0.0.1:49152 mapped 127.0.0.1:5000"});
    EXPECT_EQ(allDiscovered_, 1);
    // The known candidate, then one added later.
    ASSERT_EQ(CountOf(StunMessageMethod::kCreatePermission), 1u);
    server_.AnswerSuccess(*server_.Last());
    candidates_->Add(Endpoint("127.0.0.3", 6000));
    ASSERT_EQ(CountOf(StunMessageMethod::kCreatePermission), 2u);
    server_.AnswerSuccess(*server_.Last());
    EXPECT_EQ(client_->GetRelayedSockets().size(), 2u);

    // One microsecond short of the minute nothing has gone out; the next microsecond brings the
    // renewal. The clock has not moved before this point, so the minute counts from the grant.
    timers_->AdvanceBy(60s - 1us);
    EXPECT_EQ(CountOf(StunMessageMethod::kRefresh), 0u);
    timers_->AdvanceBy(1us);
    EXPECT_EQ(CountOf(StunMessageMethod::kRefresh), 1u);
    // One renewal for each of the two peers on top of the first two requests: 2 + 2 = 4.
    EXPECT_EQ(CountOf(StunMessageMethod::kCreatePermission), 4u);
    // Three requests left in the same tick, so Last would reach just one of them. The list is
    // taken once, before the first answer. The two older CreatePermission requests are answered a
    // second time, and the count of 6 below shows that this disturbs nothing.
    for (const auto& message : server_.Received()) {
        if (message->GetMessageMethod() != StunMessageMethod::kAllocate &&
            message->GetMessageClass() == parsing::StunMessageClass::kRequest) {
            server_.AnswerSuccess(*message);
        }
    }
    timers_->AdvanceBy(60s);
    EXPECT_EQ(CountOf(StunMessageMethod::kRefresh), 2u);
    EXPECT_EQ(CountOf(StunMessageMethod::kCreatePermission), 6u);
}

TEST_F(TurnPingManagerTest, AnAllocationThatCannotBeMadeIsReportedAsAFailedDiscovery) {
    Start();
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    // The repeated Allocate is authenticated, so its refusal is signed. Unlike the 401, this error
    // ends the attempt.
    server_.AnswerSignedError(*server_.Last(), 486);
    EXPECT_EQ(failures_, 1);
    EXPECT_TRUE(discoveries_.empty());
    // A failed server counts as finished too, so with one server registered the discovery is over.
    EXPECT_EQ(allDiscovered_, 1);
    // Two renewal periods pass without a Refresh, since there is no allocation to renew.
    timers_->AdvanceBy(120s);
    EXPECT_EQ(CountOf(StunMessageMethod::kRefresh), 0u);
}

// The server loses the allocation (its Refresh answered 437) and grants it again: at the same address
// nothing is announced again; at another one ICE hears of it and the relayed socket reads to it.
TEST_F(TurnPingManagerTest, AnAllocationGrantedAgainElsewhereIsAnnouncedAgainAndItsRelayedSocketFollows) {
    candidates_->Add(Endpoint("127.0.0.1", 6000));
    Start();
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    server_.AnswerSuccess(*server_.Last());
    server_.AnswerSuccess(*LastOf(StunMessageMethod::kCreatePermission));
    ASSERT_EQ(client_->GetRelayedSockets().size(), 1u);
    // Held across both losses: this same object has to show the new local endpoint later on.
    const auto relayed = client_->GetRelayedSockets()[0];
    std::vector<std::string> reads;
    auto registration = relayed->RegisterReadEventHandler(
        [&reads](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
                 const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            reads.push_back(pair->GetRemoteEndpoint()->GetCompactName() + " -> " +
                            pair->GetLocalEndpoint()->GetCompactName());
            return true;
        });
    // The port is set first because the Allocate success reads it when it is written. Sixty
    // seconds bring a Refresh; the 437 makes the client send a new Allocate, which is granted
    // without another 401 round, and then the permission is answered. A failing ASSERT in here
    // leaves just the lambda, and the test goes on.
    const auto loseAndGrantAgain = [this](uint16_t relayedPort) {
        server_.SetRelayedPort(relayedPort);
        timers_->AdvanceBy(60s);
        server_.AnswerSignedError(*LastOf(StunMessageMethod::kRefresh), 437);
        const auto allocate = server_.Last();
        ASSERT_EQ(allocate->GetMessageMethod(), StunMessageMethod::kAllocate);
        server_.AnswerSuccess(*allocate);
        server_.AnswerSuccess(*LastOf(StunMessageMethod::kCreatePermission));
    };

    loseAndGrantAgain(TurnServerDouble::kRelayedPort);
    EXPECT_EQ(discoveries_.size(), 1u);
    // This data arrives between the two losses, so its read is reported on 49152, while the later
    // ones show 49999.
    server_.SendData(6000, "same");
    loseAndGrantAgain(49999);
    EXPECT_EQ(discoveries_, (std::vector<std::string>{"127.0.0.1:3478 relayed 127.0.0.1:49152 mapped 127.0.0.1:5000",
                                                      "127.0.0.1:3478 relayed 127.0.0.1:49999 mapped 127.0.0.1:5000"}));
    EXPECT_EQ(relayed->GetAddressPair()->GetLocalEndpoint()->GetCompactName(), "127.0.0.1:49999");
    server_.SendData(6000, "moved");
    // A TURN permission covers an IP address and not a port, so data from 6001 is read by the
    // socket made for 6000.
    server_.SendData(6001, "other port");
    EXPECT_EQ(reads, (std::vector<std::string>{"127.0.0.1:6000 -> 127.0.0.1:49152", "127.0.0.1:6000 -> 127.0.0.1:49999",
                                               "127.0.0.1:6001 -> 127.0.0.1:49999"}));
    // Still one relayed socket: the permission was installed again, not announced again.
    EXPECT_EQ(client_->GetRelayedSockets().size(), 1u);
}

TEST_F(TurnPingManagerTest, ReleasingTheLastRegistrationStopsTheWorkersAndDeallocates) {
    Start();
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    server_.AnswerSuccess(*server_.Last());
    const auto table = std::make_shared<TurnPingManagersBySocketId>(services_.disposableFactory);
    // Once pingManager_ is reset below, the fixture holds no reference, and the manager lives on
    // through the table until both registrations are disposed.
    auto registration = table->AddPingManager(socket_->GetSocketId(), pingManager_);
    auto clone = registration->Clone();
    pingManager_.reset();
    registration->Dispose();
    std::shared_ptr<TurnPingManager> found;
    EXPECT_TRUE(table->TryGetPingManager(socket_->GetSocketId(), &found));
    // Left in place, this pointer would go on sharing the manager after the last Dispose and could
    // delay its end.
    found.reset();
    clone->Dispose();
    EXPECT_FALSE(table->TryGetPingManager(socket_->GetSocketId(), &found));
    // A Refresh with LIFETIME 0, and no renewal any more.
    EXPECT_EQ(CountOf(StunMessageMethod::kRefresh), 1u);
    EXPECT_TRUE(server_.Last()->Contains(parsing::StunAttributeType::kLifetime));
    // The Refresh has not been answered at this point, so the client drops its own record without
    // waiting for the server.
    EXPECT_EQ(client_->FindAllocation(), nullptr);
    timers_->AdvanceBy(120s);
    EXPECT_EQ(CountOf(StunMessageMethod::kRefresh), 1u);
}

TEST(TurnServerTest, PrintsThreeAsterisksInPlaceOfThePassword) {
    sdp::IceCredentials credentials;
    credentials.username = "alice";
    // The ten characters of "wonderland" come out as three asterisks, so a mask that follows the
    // length of the password would fail as well.
    for (const std::string password : {"wonderland", ""}) {
        credentials.password = password;
        std::ostringstream text;
        const auto endpoint = Endpoint("192.0.2.1", 3478);
        text << *TurnServerFactory().CreateTurnServer(credentials, endpoint);
        std::ostringstream expected;
        // The endpoint goes through its own output operator, so the test fixes the frame around it
        // and not the endpoint's format.
        expected << "TurnServer[RemoteEndpoint=" << *endpoint << ", RemoteUsername=alice, RemotePassword=***]";
        EXPECT_EQ(text.str(), expected.str());
    }
}

}  // namespace
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
