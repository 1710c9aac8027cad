/*
 * Drives the TURN client against a scripted server double over an in-memory network, from the
 * Allocate challenge through permissions, refreshes and relayed data to the release. A test makes
 * the client send, takes the newest request from the double and has it answered; the answer is
 * handled before that call returns, so state, futures and sent bytes are checked straight away,
 * without waiting. Time moves when a test advances the manual timers. The order of the steps
 * matters: the helpers get the allocation granted first, then a permission, and the granted
 * permission yields the relayed socket for the peer.
 */
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Network/IpAddress.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"
#include "Stun/TurnTransaction.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/IceTestAgent.h"
#include "ProtocolTest/Stun/StunReference.h"
#include "TurnServerDouble.h"
#include "TurnTestClient.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using parsing::StunAttributeType;
using parsing::StunMessageClass;
using parsing::StunMessageMethod;
using test::TurnServerDouble;
using namespace std::chrono_literals;

// No test here opens a socket on the peer port: peers exist as addresses in the messages between
// the client and the server double.
constexpr uint16_t kClientPort = 5000;
constexpr uint16_t kServerPort = 3478;
constexpr uint16_t kPeerPort = 6000;

// Keeps the order of the message, so comparing the result with a list checks the sequence of the
// attributes as well as their presence. The sequence matters in STUN: MESSAGE-INTEGRITY covers
// what stands before it, and FINGERPRINT has to come last.
std::vector<StunAttributeType> TypesOf(const parsing::StunMessage& message) {
    std::vector<StunAttributeType> types;
    for (const auto& attribute : message.GetAttributes()) {
        types.push_back(attribute->GetAttributeType());
    }
    return types;
}

// make_address throws on text that is not an IP address, so a mistyped literal fails the test
// instead of giving an unspecified address.
network::IpAddressPortPair Peer(uint16_t port, const char* address = "127.0.0.1") {
    return network::IpAddressPortPair(std::make_shared<network::IpAddress>(boost::asio::ip::make_address(address)),
                                      network::Port(port));
}

// Members are built in the order of their declaration: both sockets need the network, and the
// client, made in the constructor body, needs the sockets and the timers. Destruction runs
// backwards, so the client goes first, while the fixture still holds what it was given.
class TurnClientTest : public ::testing::Test {
protected:
    TurnClientTest() {
        // Calls such as AnswerSuccess name no destination, so the double is told the client's
        // endpoint here, before a test has it answer.
        server_.SetClient(clientSocket_->GetLocalEndpoint());
        sdp::IceCredentials credentials;
        credentials.isSet = true;
        credentials.username = TurnServerDouble::kUser;
        credentials.password = TurnServerDouble::kPassword;
        client_ = std::make_unique<test::TurnTestClient>(clientSocket_, timers_,
                                                         server_.GetSocket()->GetLocalEndpoint(), credentials);
    }

    // Looked up anew on each call, so a test sees the allocation the client holds now; the result
    // is null once the allocation was released.
    std::shared_ptr<TurnAllocation> Allocation() { return client_->FindAllocation(); }

    // The bare Allocate, its challenge and the signed success: a granted allocation.
    void Grant() {
        client_->Allocate();
        server_.AnswerError(*server_.Last(), 401, "nonce-1");
        server_.AnswerSuccess(*server_.Last());
        // A fatal assertion leaves just this helper, not the test that called it: after a failed
        // grant the test runs on with an allocation that is not granted.
        ASSERT_EQ(Allocation()->GetState(), TurnRequestState::Granted);
    }

    // A granted allocation with a granted permission for the peer and its relayed socket.
    std::shared_ptr<TurnSocketReaderWriter> Connect(uint16_t peerPort = kPeerPort, const char* address = "127.0.0.1") {
        client_->Permit(Peer(peerPort, address));
        server_.AnswerSuccess(*server_.Last());
        // The new socket is expected at the end of the list. Null stands for a permission that
        // yielded no socket, and the callers assert on it, because a function that returns a value
        // cannot use the fatal assertions of gtest.
        const auto sockets = client_->GetRelayedSockets();
        return sockets.empty() ? nullptr : sockets.back();
    }

    std::shared_ptr<dtls::test::InMemoryNetwork> network_ = std::make_shared<dtls::test::InMemoryNetwork>();
    std::shared_ptr<dtls::test::InMemoryDatagramSocket> clientSocket_ = network_->CreateSocket(kClientPort);
    TurnServerDouble server_{network_, kServerPort};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::unique_ptr<test::TurnTestClient> client_;
};

TEST_F(TurnClientTest, AllocatesThroughTheChallengeWithLongTermCredentials) {
    client_->Allocate();
    const auto bytes = server_.ReceivedBytes();
    ASSERT_EQ(bytes.size(), 1u);
    // The bare request: header and FINGERPRINT.
    EXPECT_EQ(bytes[0].size(), 28u);
    const auto bare = server_.Last();
    EXPECT_EQ(bare->GetMessageMethod(), StunMessageMethod::kAllocate);
    EXPECT_EQ(TypesOf(*bare), std::vector<StunAttributeType>{StunAttributeType::kFingerprint});
    EXPECT_EQ(Allocation()->GetState(), TurnRequestState::Pending);

    server_.AnswerError(*bare, 401, "nonce-1");
    const auto request = server_.Last();
    // The signed request must be a transaction of its own: with the old id, a late answer to the
    // bare request could be taken for an answer to this one.
    ASSERT_NE(request->GetHeader()->transactionId, bare->GetHeader()->transactionId);
    // Realm and nonce come from the challenge, and the signature needs the realm for its key. That
    // is why the bare request could carry none of these.
    EXPECT_EQ(TypesOf(*request),
              (std::vector<StunAttributeType>{StunAttributeType::kRealm, StunAttributeType::kNonce,
                                              StunAttributeType::kRequestedTransport, StunAttributeType::kUsername,
                                              StunAttributeType::kMessageIntegrity, StunAttributeType::kFingerprint}));
    // The reference works out the key from user name, realm and password, so a client that signed
    // with the bare password would fail here.
    EXPECT_TRUE(request->VerifyIntegrity(stun::test::StunReference::LongTermKey(
        TurnServerDouble::kUser, TurnServerDouble::kRealm, TurnServerDouble::kPassword)));
    EXPECT_TRUE(request->VerifyFingerprint());
    std::shared_ptr<parsing::IStunAttribute> transport;
    ASSERT_TRUE(request->TryGetAttribute(StunAttributeType::kRequestedTransport, &transport));
    EXPECT_EQ(std::dynamic_pointer_cast<parsing::TurnRequestedTransportAttribute>(transport)->GetProtocol(),
              parsing::ProtocolType::kUdp);

    // Taken before the success is delivered, so the future watches a promise that a caller would
    // already be waiting on.
    auto future = Allocation()->GetSuccessPromise()->GetFuture();
    server_.AnswerSuccess(*request);
    const auto allocation = Allocation();
    EXPECT_EQ(allocation->GetState(), TurnRequestState::Granted);
    // The two addresses must not be swapped: the relayed one is where peers reach the allocation,
    // the mapped one is the client as the server sees it, here still port 5000 because nothing
    // translates addresses in between.
    EXPECT_EQ((*allocation->GetRelayedAddress())->GetMappedAddress().port, TurnServerDouble::kRelayedPort);
    EXPECT_EQ((*allocation->GetMappedAddress())->GetMappedAddress().port, kClientPort);
    // A wait of zero only polls: the future must have been completed before AnswerSuccess
    // returned.
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Ready);
    EXPECT_NO_THROW(future->Visit(threading::ResultVisitor<void>::kDefault));
}

// The socket's reads go through ICE's STUN dispatch, as on a TURN transport socket: the challenge and
// the Allocate success reach the TURN message handler, and the allocation is granted.
TEST_F(TurnClientTest, AllocateAnswersReachTheTurnClientThroughTheStunDispatch) {
    // Registered last, the agent's read handler replaces the client's own.
    tavrin::protocol::stun::test::IceTestAgent ice(
        clientSocket_, std::make_shared<tavrin::test::SettableTimeProvider>(), timers_, "AAAAaaaaAAAAaaaa",
        "passwordOfAgentA123456", client_->messageHandler);
    // Created before the traffic, so that it captures what the dispatch logs about the answers;
    // the last check looks for the complaint about a message type without a handler.
    tavrin::test::CapturingLogSink sink;
    client_->Allocate();
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    ASSERT_EQ(server_.Received().size(), 2u);
    auto future = Allocation()->GetSuccessPromise()->GetFuture();
    server_.AnswerSuccess(*server_.Last());
    const auto allocation = Allocation();
    EXPECT_EQ(allocation->GetState(), TurnRequestState::Granted);
    EXPECT_EQ((*allocation->GetRelayedAddress())->GetMappedAddress().port, TurnServerDouble::kRelayedPort);
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Ready);
    // Zero shows that the client's own read handler saw nothing, so the grant came by way of the
    // agent. The one address pair and the empty map of STUN connections below show that the
    // answers did not start an ICE connection.
    EXPECT_EQ(client_->GetReceivedCount(), 0u);
    EXPECT_EQ(ice.messageHandlerManager->GetAddressPairCount(), 1u);
    EXPECT_TRUE(ice.collection->GetAddressPairToStunConnection().empty());
    EXPECT_FALSE(sink.Contains("isn't a Message Type we can handle"));
}

TEST_F(TurnClientTest, RetransmitsTheSameBytesAtDoublingIntervalsAndThenFails) {
    client_->Allocate();
    auto future = Allocation()->GetSuccessPromise()->GetFuture();
    // Absolute send times for a first interval of 500 ms that doubles after each send: gaps of
    // 500, 1000, 2000, 4000, 8000 and 16000 ms add up to 500, 1500, 3500, 7500, 15500 and 31500
    // ms.
    const std::vector<std::chrono::milliseconds> sendTimes{0ms, 500ms, 1500ms, 3500ms, 7500ms, 15500ms, 31500ms};
    std::chrono::milliseconds now{0};
    for (size_t send = 1; send < sendTimes.size(); ++send) {
        // Each send is pinned from both sides: one step stops 1 ms short of it, the next lands on
        // it. For the send at 1500 ms, with now at 500, the steps are 999 ms and 1 ms, with 2
        // datagrams seen before and 3 after.
        timers_->AdvanceBy(sendTimes[send] - now - 1ms);
        EXPECT_EQ(server_.ReceivedBytes().size(), send) << "before " << sendTimes[send].count() << " ms";
        timers_->AdvanceBy(1ms);
        now = sendTimes[send];
        ASSERT_EQ(server_.ReceivedBytes().size(), send + 1) << "at " << now.count() << " ms";
    }
    const auto bytes = server_.ReceivedBytes();
    for (const auto& sent : bytes) {
        // Equal bytes mean an equal transaction id, so the server can recognise a repeat, and an
        // answer to whichever copy arrived still matches the request.
        EXPECT_EQ(sent, bytes[0]);
    }
    // 16 RTO after the last send, not before.
    timers_->AdvanceBy(8000ms - 1ms);
    // The last send was at 31500 ms, so the transaction ends at 39500 ms; 1 ms earlier the future
    // must still be open, since an answer could yet come.
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Timeout);
    timers_->AdvanceBy(1ms);
    ASSERT_EQ(future->WaitFor(0us), threading::FutureStatus::Ready);
    // A failed request is Ready too, so readiness says nothing about the outcome; visiting the
    // result does, by throwing.
    EXPECT_THROW(future->Visit(threading::ResultVisitor<void>::kDefault), std::exception);
    // A minute is longer than the whole schedule of 39.5 s, so a transaction that lived on or
    // started over would add to the seven sends.
    timers_->AdvanceBy(60s);
    EXPECT_EQ(server_.ReceivedBytes().size(), 7u);
}

TEST_F(TurnClientTest, ResponsesThatAnswerNoRequestOrAreNotSignedAreDropped) {
    client_->Allocate();
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    const auto request = server_.Last();

    // Another transaction id.
    auto stranger = server_.Response(*request, true);
    parsing::StunTransactionId otherId = request->GetHeader()->transactionId;
    // Flipping the bits of one byte is sure to give an id that differs from the request's, while
    // the rest of the response is built for this request.
    otherId[0] ^= 0xFF;
    server_.Deliver(server_.Codec().Write(stranger, otherId));
    // No MESSAGE-INTEGRITY, and one under another password.
    server_.AnswerUnsigned(*request);
    server_.AnswerSuccess(*request, "not the password");
    // Still Pending, not failed: a stray datagram must neither grant the allocation nor end the
    // wait for the real answer.
    EXPECT_EQ(Allocation()->GetState(), TurnRequestState::Pending);
    EXPECT_FALSE(Allocation()->GetRelayedAddress());

    // The request is still outstanding: the real answer is taken.
    server_.AnswerSuccess(*request);
    EXPECT_EQ(Allocation()->GetState(), TurnRequestState::Granted);
}

TEST_F(TurnClientTest, AllocateAnswersThatEndTheTransactionFailThePromise) {
    struct Case {
        const char* name;
        // Plays the server after the bare request was challenged.
        std::function<void(TurnServerDouble&, const parsing::StunMessage&)> answer;
    };
    // A 401 that brings no nonce leaves nothing new to sign another request with, so it has to end
    // the transaction instead of starting a further round. A success without the relayed address
    // is of no use either, since the client would have no address to give to its peers.
    const std::vector<Case> cases{
        {"486 Allocation Quota Reached",
         [](TurnServerDouble& server, const parsing::StunMessage& request) { server.AnswerSignedError(request, 486); }},
        {"401 without a nonce",
         [](TurnServerDouble& server, const parsing::StunMessage& request) { server.AnswerError(request, 401); }},
        {"a fourth stale nonce in a row",
         [](TurnServerDouble& server, const parsing::StunMessage&) {
             // The client answers a stale nonce with a new request, so the loop takes the newest
             // one each time and not the request passed in. By the fourth, stale-3, the
             // transaction has to be over; without a limit, a server that kept answering 438 would
             // hold the client in an endless exchange.
             for (int stale = 0; stale < 4; ++stale) {
                 server.AnswerError(*server.Last(), 438, "stale-" + std::to_string(stale));
             }
         }},
        {"a success without XOR-RELAYED-ADDRESS",
         [](TurnServerDouble& server, const parsing::StunMessage& request) {
             server.AnswerSuccess(request, TurnServerDouble::kPassword, false);
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case has a network of its own, so the same ports can be used again and nothing of a
        // failed allocation carries over; just the timers are the fixture's.
        auto network = std::make_shared<dtls::test::InMemoryNetwork>();
        auto socket = network->CreateSocket(kClientPort);
        TurnServerDouble server(network, kServerPort);
        server.SetClient(socket->GetLocalEndpoint());
        sdp::IceCredentials credentials;
        credentials.username = TurnServerDouble::kUser;
        credentials.password = TurnServerDouble::kPassword;
        test::TurnTestClient client(socket, timers_, server.GetSocket()->GetLocalEndpoint(), credentials);
        client.Allocate();
        // Taken before the challenge, so the promise has to survive the retry: the failure of the
        // second request must reach whoever waited from the start.
        auto future = client.FindAllocation()->GetSuccessPromise()->GetFuture();
        server.AnswerError(*server.Last(), 401, "nonce-1");
        testCase.answer(server, *server.Last());
        ASSERT_EQ(future->WaitFor(0us), threading::FutureStatus::Ready);
        EXPECT_THROW(future->Visit(threading::ResultVisitor<void>::kDefault), std::exception);
        EXPECT_NE(client.FindAllocation()->GetState(), TurnRequestState::Granted);
    }
}

TEST_F(TurnClientTest, AStaleNonceIsTakenAndTheRequestSentAgainAtOnceOnEveryTransaction) {
    client_->Allocate();
    server_.AnswerError(*server_.Last(), 401, "nonce-1");
    server_.AnswerError(*server_.Last(), 438, "nonce-2");
    // The nonce is kept on the allocation, and a later 438 replaces it there whichever request it
    // answers, as the last line shows for the Refresh.
    EXPECT_EQ(*Allocation()->GetNonce(), "nonce-2");
    server_.AnswerSuccess(*server_.Last());
    ASSERT_EQ(Allocation()->GetState(), TurnRequestState::Granted);

    // CreatePermission.
    client_->Permit(Peer(kPeerPort));
    // Counted after the first CreatePermission went out. One more right after the 438 means that
    // the answer itself set off the retry, as no timer is advanced in this test.
    const size_t before = server_.Received().size();
    server_.AnswerError(*server_.Last(), 438, "nonce-3");
    ASSERT_EQ(server_.Received().size(), before + 1);
    const auto again = server_.Last();
    EXPECT_EQ(again->GetMessageMethod(), StunMessageMethod::kCreatePermission);
    std::shared_ptr<parsing::IStunAttribute> nonce;
    ASSERT_TRUE(again->TryGetAttribute(StunAttributeType::kNonce, &nonce));
    EXPECT_EQ(std::dynamic_pointer_cast<parsing::StunNonceAttribute>(nonce)->GetNonce(), "nonce-3");
    server_.AnswerSuccess(*again);
    EXPECT_EQ(client_->GetRelayedSockets().size(), 1u);

    // Refresh.
    client_->refreshHandler->SendRefreshRequest(Allocation(), clientSocket_);
    server_.AnswerError(*server_.Last(), 438, "nonce-4");
    const auto refresh = server_.Last();
    EXPECT_EQ(refresh->GetMessageMethod(), StunMessageMethod::kRefresh);
    EXPECT_TRUE(refresh->VerifyIntegrity(stun::test::StunReference::LongTermKey(
        TurnServerDouble::kUser, TurnServerDouble::kRealm, TurnServerDouble::kPassword)));
    server_.AnswerSuccess(*refresh);
    // No transaction left means that the success closed the retried Refresh; one left behind would
    // go on retransmitting.
    EXPECT_EQ(Allocation()->RefreshTransaction(), nullptr);
    EXPECT_EQ(*Allocation()->GetNonce(), "nonce-4");
}

TEST_F(TurnClientTest, ALostAllocationIsAllocatedAgainWithItsPermissions) {
    Grant();
    ASSERT_NE(Connect(), nullptr);
    struct Case {
        const char* name;
        std::function<void()> loseIt;
    };
    // Two losses with one recovery: the server says that it does not know the allocation, or it
    // stays silent until the Refresh has used up its retransmissions.
    const std::vector<Case> cases{
        {"437 Allocation Mismatch", [this] { server_.AnswerSignedError(*server_.Last(), 437); }},
        {"a Refresh never answered",
         [this] {
             // Forty seconds cover the 39.5 s after which an unanswered request fails, and leave
             // the Allocate sent on that failure far from its own limit.
             for (int second = 0; second < 40; ++second) {
                 timers_->AdvanceBy(1s);
             }
         }},
    };
    // The second case starts from the allocation that the first one recovered, so each pass has to
    // end with the allocation and its permission granted.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        client_->refreshHandler->SendRefreshRequest(Allocation(), clientSocket_);
        testCase.loseIt();
        const auto allocate = server_.Last();
        ASSERT_EQ(allocate->GetMessageMethod(), StunMessageMethod::kAllocate);
        // The new Allocate is signed from the start with the realm and nonce already known, which
        // saves the round of the bare request and its challenge.
        EXPECT_TRUE(allocate->Contains(StunAttributeType::kMessageIntegrity));
        EXPECT_EQ(Allocation()->GetState(), TurnRequestState::Pending);
        server_.AnswerSuccess(*allocate);
        // The permission is asked for again without a call from the test, because the server holds
        // permissions per allocation and the new one starts with none. The count of one below
        // shows that this adds no second relayed socket for the peer.
        const auto permission = server_.Last();
        EXPECT_EQ(permission->GetMessageMethod(), StunMessageMethod::kCreatePermission);
        server_.AnswerSuccess(*permission);
        EXPECT_EQ(Allocation()->GetState(), TurnRequestState::Granted);
        EXPECT_EQ(client_->GetRelayedSockets().size(), 1u);
    }
}

TEST_F(TurnClientTest, ReleasingTheAllocationDeallocatesOnce) {
    Grant();
    const auto allocation = Allocation();
    const size_t before = server_.Received().size();
    client_->ReleaseAllocation();
    ASSERT_EQ(server_.Received().size(), before + 1);
    const auto refresh = server_.Last();
    EXPECT_EQ(refresh->GetMessageMethod(), StunMessageMethod::kRefresh);
    // A Refresh with lifetime 0 asks the server to delete the allocation. The client forgets its
    // side at once, without waiting for the answer.
    std::shared_ptr<parsing::IStunAttribute> lifetime;
    ASSERT_TRUE(refresh->TryGetAttribute(StunAttributeType::kLifetime, &lifetime));
    EXPECT_EQ(std::dynamic_pointer_cast<parsing::TurnLifetimeAttribute>(lifetime)->GetLifetime(), 0u);
    EXPECT_EQ(client_->FindAllocation(), nullptr);
    // Its answer finds no allocation; nothing is sent again.
    server_.AnswerSuccess(*refresh);
    // Long enough for a full run of retransmissions, so a transaction left open for this Refresh
    // would show up in the count.
    timers_->AdvanceBy(60s);
    EXPECT_EQ(server_.Received().size(), before + 1);
}

TEST_F(TurnClientTest, EachRelayedSocketReadsItsOwnPeerWithTheRealPort) {
    Grant();
    // Both peers use port 6000 and differ in address, which is what a permission goes by, so reads
    // have to be told apart by address.
    const auto first = Connect(kPeerPort, "127.0.0.1");
    const auto second = Connect(kPeerPort, "127.0.0.3");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<std::pair<std::string, std::string>> firstReads;
    std::vector<std::pair<std::string, std::string>> secondReads;
    // Notes the payload and its direction. The peer is reported as the remote end and the relayed
    // address as the local end, not the server and the client's own port. The handler keeps a raw
    // pointer to the list; both lists are declared before the registrations and so outlive them.
    const auto record = [](std::vector<std::pair<std::string, std::string>>* reads) {
        return [reads](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            const auto bytes = stun::test::ToBytes(data);
            reads->emplace_back(
                std::string(bytes.begin(), bytes.end()),
                pair->GetRemoteEndpoint()->GetCompactName() + " -> " + pair->GetLocalEndpoint()->GetCompactName());
            return true;
        };
    };
    auto firstRegistration = first->RegisterReadEventHandler(record(&firstReads));
    auto secondRegistration = second->RegisterReadEventHandler(record(&secondReads));

    server_.SendData(kPeerPort, "one");
    // Port 6001 needs no permission of its own, and the reader must be told this port, not the
    // 6000 the permission was asked for with.
    server_.SendData(kPeerPort + 1, "two");
    server_.SendData(kPeerPort, "three", "127.0.0.3");
    // No permission for this peer: dropped.
    server_.SendData(kPeerPort, "four", "127.0.0.4");

    const std::string relayed = "127.0.0.1:" + std::to_string(TurnServerDouble::kRelayedPort);
    EXPECT_EQ(firstReads, (std::vector<std::pair<std::string, std::string>>{{"one", "127.0.0.1:6000 -> " + relayed},
                                                                            {"two", "127.0.0.1:6001 -> " + relayed}}));
    EXPECT_EQ(secondReads,
              (std::vector<std::pair<std::string, std::string>>{{"three", "127.0.0.3:6000 -> " + relayed}}));
    // The three permitted indications were taken in place; the fourth went the usual way, to be refused.
    EXPECT_EQ(client_->GetInPlaceCount(), 3u);
}

TEST_F(TurnClientTest, DataHeldInAnIBufferReachesTheReaderToo) {
    Grant();
    const auto relayed = Connect();
    ASSERT_NE(relayed, nullptr);
    std::vector<std::string> reads;
    auto registration = relayed->RegisterReadEventHandler(
        [&reads](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                 const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            const auto bytes = stun::test::ToBytes(data);
            reads.emplace_back(bytes.begin(), bytes.end());
            return true;
        });
    // The message is built as an object and given to the handler directly, so its payload keeps
    // the IBuffer form instead of being written and parsed on the way. The adapter wraps a buffer
    // cut at byte 5, so "held " and "in an IBuffer" have to reach the reader joined and in order.
    stun::test::StunCodec codec;
    auto indication = codec.messageFactory->CreateStunMessage(StunMessageClass::kIndication, StunMessageMethod::kData);
    indication->AddAttribute(
        std::make_shared<parsing::TurnXorPeerAddressAttribute>(TurnServerDouble::Address(kPeerPort)));
    const std::string text = "held in an IBuffer";
    indication->AddAttribute(std::make_shared<parsing::TurnDataAttribute>(
        parsing::TurnDataAttributeContent(std::make_shared<const memory::Buffer2IBufferAdapter>(
            stun::test::MakeBuffer2(stun::test::Bytes(text.begin(), text.end()), {5})))));
    EXPECT_TRUE(client_->messageHandler->TryHandleMessage(indication, clientSocket_, client_->GetAddressPair()));
    EXPECT_EQ(reads, std::vector<std::string>{text});
}

TEST_F(TurnClientTest, WritesGoToTheNamedPeerInSendIndications) {
    Grant();
    const auto relayed = Connect();
    ASSERT_NE(relayed, nullptr);
    std::vector<int> outcomes;
    // The address and port given with a write choose the peer. Outcomes are read later without
    // waiting, so the completion handler has to run before WriteData returns.
    const auto write = [&](const char* address, uint16_t port, size_t size) {
        relayed->WriteData(std::nullopt, std::make_shared<network::IpAddress>(boost::asio::ip::make_address(address)),
                           network::Port(port), stun::test::MakeBuffer2(stun::test::Bytes(size, 0xAB)),
                           [&outcomes](int error, const std::string&, uint64_t,
                                       const std::shared_ptr<const network::ISocketReaderWriter>&,
                                       const std::shared_ptr<network::IpAddress>&, network::Port,
                                       memory::Buffer2&&) { outcomes.push_back(error); });
    };
    // The permission was asked for with port 6000 but covers the address whatever the port, so a
    // write to port 6007 goes out, and the indication has to name that port.
    write("127.0.0.1", kPeerPort + 7, 100);
    const auto bytes = server_.ReceivedBytes().back();
    // Header, XOR-PEER-ADDRESS (12), DONT-FRAGMENT (4), DATA (4 + 100); no FINGERPRINT.
    EXPECT_EQ(bytes.size(), 140u);
    const auto indication = server_.Last();
    // An indication gets no answer in STUN, so the outcome of 0 means that the write was accepted
    // and says nothing about its arrival at the peer.
    EXPECT_EQ(indication->GetMessageClass(), StunMessageClass::kIndication);
    EXPECT_EQ(indication->GetMessageMethod(), StunMessageMethod::kSend);
    EXPECT_EQ(TypesOf(*indication),
              (std::vector<StunAttributeType>{StunAttributeType::kXorPeerAddress, StunAttributeType::kDontFragment,
                                              StunAttributeType::kData}));
    std::shared_ptr<parsing::IStunAttribute> peer;
    ASSERT_TRUE(indication->TryGetAttribute(StunAttributeType::kXorPeerAddress, &peer));
    EXPECT_EQ(std::dynamic_pointer_cast<parsing::TurnXorPeerAddressAttribute>(peer)->GetMappedAddress().port,
              kPeerPort + 7);

    // No permission covers this address.
    write("127.0.0.9", kPeerPort, 10);
    // The writer is told of the refusal through its completion handler; the count below shows that
    // no datagram went out for it.
    EXPECT_EQ(outcomes, (std::vector<int>{0, EACCES}));
    // Two Allocates, a CreatePermission and one Send indication.
    EXPECT_EQ(server_.ReceivedBytes().size(), 4u);
}

TEST_F(TurnClientTest, ASendBeforeTheChallengeFailsWithoutSending) {
    client_->Allocate();
    // Made by hand instead of through the client, to reach the send handler while the allocation
    // still waits for its challenge.
    const auto permission =
        std::make_shared<TurnPermission>(Allocation(), TurnServerDouble::Address(kPeerPort), nullptr);
    stun::test::StunCodec codec;
    const auto sendHandler =
        TurnSendHandlerFactory(codec.bufferFactory, codec.messageFactory, codec.writerFactory, nullptr)
            .CreateTurnSendHandler();
    // Zero would mean success, so the check for ENOTCONN also proves that the completion handler
    // ran. It is handed the three bytes as well, so the caller gets its datagram back after a
    // refusal.
    int outcome = 0;
    sendHandler->SendSendRequest(
        permission, stun::test::MakeBuffer2({1, 2, 3}), clientSocket_,
        [&outcome](int error, const std::string&, uint64_t, const std::shared_ptr<const network::ISocketReaderWriter>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&& data) {
            outcome = error;
            EXPECT_EQ(data.GetTotalSize(), 3u);
        });
    EXPECT_EQ(outcome, ENOTCONN);
    // The one datagram is the bare Allocate.
    EXPECT_EQ(server_.ReceivedBytes().size(), 1u);
}

TEST_F(TurnClientTest, ASendIndicationToAnIpV6PeerCarriesItsXorEncodedAddressAndPaddedData) {
    Grant();
    parsing::StunMappedAddress peer;
    peer.family = parsing::StunMappedAddressFamilyType::kIpV6;
    peer.port = 6003;
    // to_bytes gives the sixteen bytes in network order, as they stand in the attribute before the
    // XOR. For IPv6 the XOR takes in the transaction id besides the magic cookie, so using a wrong
    // id would garble twelve of them.
    const auto v6 = boost::asio::ip::make_address_v6("2001:db8::17").to_bytes();
    std::copy(v6.begin(), v6.end(), peer.address.ipV6.begin());
    const auto permission = std::make_shared<TurnPermission>(Allocation(), peer, nullptr);
    stun::test::StunCodec codec;
    const auto sendHandler =
        TurnSendHandlerFactory(codec.bufferFactory, codec.messageFactory, codec.writerFactory, nullptr)
            .CreateTurnSendHandler();
    // 101 is one more than a multiple of 4, so DATA is padded with three bytes to 104 on the wire,
    // yet the content must come back as 101. The byte values all differ, which shows up a fragment
    // that is lost or out of place.
    stun::test::Bytes datagram(101);
    for (size_t i = 0; i < datagram.size(); ++i) {
        datagram[i] = static_cast<uint8_t>(i);
    }
    // In two fragments, as a payload behind its header often is.
    sendHandler->SendSendRequest(permission, stun::test::MakeBuffer2(datagram, {40}), clientSocket_, nullptr);
    const auto bytes = server_.ReceivedBytes().back();
    // The address attribute takes 24 bytes: 4 for its header, 4 for family and port, 16 for the
    // address. With the header of the message, DONT-FRAGMENT and DATA the sum is 156.
    EXPECT_EQ(bytes.size(), 20u + 24u + 4u + 4u + 104u);
    const auto indication = server_.Last();
    ASSERT_NE(indication, nullptr);
    std::shared_ptr<parsing::IStunAttribute> attribute;
    ASSERT_TRUE(indication->TryGetAttribute(StunAttributeType::kXorPeerAddress, &attribute));
    const auto& address =
        std::dynamic_pointer_cast<parsing::TurnXorPeerAddressAttribute>(attribute)->GetMappedAddress();
    EXPECT_EQ(address.family, parsing::StunMappedAddressFamilyType::kIpV6);
    EXPECT_EQ(address.port, 6003);
    EXPECT_EQ(address.address.ipV6, peer.address.ipV6);
    ASSERT_TRUE(indication->TryGetAttribute(StunAttributeType::kData, &attribute));
    EXPECT_EQ(
        stun::test::ToBytes(std::dynamic_pointer_cast<parsing::TurnDataAttribute>(attribute)->GetContent().buffer2),
        datagram);
}

TEST_F(TurnClientTest, APermissionIsAnnouncedOnceAndItsAnswersMatchedByTransaction) {
    Grant();
    client_->Permit(Peer(kPeerPort));
    const auto request = server_.Last();
    server_.AnswerSuccess(*request);
    ASSERT_EQ(client_->GetRelayedSockets().size(), 1u);
    // The same answer again matches nothing.
    server_.AnswerSuccess(*request);
    // A renewal succeeds without a second announcement.
    const auto permissions = client_->permissionManager->GetTurnPermissions(*Allocation());
    ASSERT_EQ(permissions.size(), 1u);
    // Renewing puts the same permission object back to Pending, and the answer makes it Granted
    // again. A second announcement would show up as a second relayed socket in the last check.
    client_->createPermissionHandler->SendCreatePermissionRequest(permissions[0], clientSocket_);
    EXPECT_EQ(permissions[0]->GetState(), TurnRequestState::Pending);
    server_.AnswerSuccess(*server_.Last());
    EXPECT_EQ(permissions[0]->GetState(), TurnRequestState::Granted);
    EXPECT_EQ(client_->GetRelayedSockets().size(), 1u);
}

// Each socket gets its own registries: a factory asked twice for one socket id makes two managers.
TEST_F(TurnClientTest, ManagerFactoriesMakeANewEmptyManagerOnEveryCall) {
    Grant();
    const auto allocation = Allocation();
    // One id for all the managers, so finding them separate cannot be put down to different
    // sockets.
    const auto id = clientSocket_->GetSocketId();
    tavrin::test::ThreadingTestServices services;
    const TurnConnectionManagerFactory connections(services.eventHandlerFactory, services.disposableFactory);
    const TurnAllocationManagerFactory allocations(services.eventHandlerFactory, services.disposableFactory);
    const TurnPermissionManagerFactory permissions(services.eventHandlerFactory, services.disposableFactory);
    const auto connectionManager = connections.CreateManager(id);
    const auto allocationManager = allocations.CreateManager(id);
    const auto permissionManager = permissions.CreateManager(id);
    ASSERT_NE(connectionManager, nullptr);
    ASSERT_NE(allocationManager, nullptr);
    ASSERT_NE(permissionManager, nullptr);
    // Declared after the managers and so destroyed before them. They are held to the end of the
    // test, so that the entries are still registered while the newer managers are searched.
    std::unique_ptr<disposable::IDisposable> registrations[3];
    ASSERT_TRUE(connectionManager->TryRegisterTurnConnection(allocation->GetConnection(), &registrations[0]));
    ASSERT_TRUE(allocationManager->TryRegisterTurnAllocation(allocation, &registrations[1]));
    const auto permission = std::make_shared<TurnPermission>(allocation, TurnServerDouble::Address(kPeerPort), nullptr);
    ASSERT_TRUE(permissionManager->TryRegisterTurnPermission(permission, &registrations[2]));

    std::shared_ptr<TurnConnection> connection;
    // The miss in a new manager, together with the permission still found in the old one at the
    // end, shows that entries belong to a manager and are not shared through its factory.
    EXPECT_FALSE(connections.CreateManager(id)->TryGetTurnConnection(*client_->GetAddressPair(), &connection));
    EXPECT_NE(connections.CreateManager(id), connectionManager);
    std::shared_ptr<TurnAllocation> found;
    EXPECT_FALSE(allocations.CreateManager(id)->TryGetTurnAllocation(allocation->GetConnection(), &found));
    EXPECT_TRUE(permissions.CreateManager(id)->GetTurnPermissions(*allocation).empty());
    EXPECT_EQ(permissionManager->GetTurnPermissions(*allocation).size(), 1u);
}

TEST_F(TurnClientTest, PrintersNeverWriteThePassword) {
    Grant();
    std::ostringstream text;
    // The text of the allocation contains that of its connection, so one string covers both
    // printers.
    text << *Allocation();
    EXPECT_EQ(text.str().find(TurnServerDouble::kPassword), std::string::npos);
    // User name and nonce have to be present, so that empty or shortened output cannot pass for
    // output that leaves the password out.
    EXPECT_NE(text.str().find("RemoteUserName=alice"), std::string::npos);
    EXPECT_NE(text.str().find("Nonce=nonce-1]"), std::string::npos);
    // rfind with position 0 can match at the start alone, so this checks how the text begins.
    EXPECT_EQ(text.str().rfind("TurnAllocation[TurnConnection=TurnConnection[RemoteEndpoint=", 0), 0u);
}

}  // namespace
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
