/*
 * These tests feed serialized STUN messages to agent A's message handler manager, or parsed ones
 * to a single StunMessageHandler, and check the result, the log and the state left behind. The
 * fixture's Message builds the bytes and Read delivers them as if they came from a loopback port,
 * so a test varies class, method, names, password or sender and then looks at the address pair
 * count and the connection collection. The later tests leave that path and check the registries
 * behind it: user names per pair, caps on candidates, password registrations and generated user
 * names.
 */
#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/ITurnMessageHandler.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/StunMessageHandler.h"
#include "Protocol/Stun/StunUsernameGenerator.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;
using parsing::StunMessageClass;
using parsing::StunMessageMethod;

class StunMessageDispatchTest : public ::testing::Test {
protected:
    // Returns the bytes of one message. An empty username leaves USERNAME out and an empty
    // password leaves the message without one, so a test can ask for a bare message by passing two
    // empty strings.
    Bytes Message(StunMessageClass messageClass, StunMessageMethod method, bool iceRole, const std::string& username,
                  const std::string& password) {
        auto message = codec_.messageFactory->CreateStunMessage(messageClass, method);
        if (messageClass == StunMessageClass::kErrorResponse) {
            // An error response names its error, or it is refused on reading.
            message->AddAttribute(std::make_shared<parsing::StunErrorCodeAttribute>(0, 4, 0, "Bad Request"));
        }
        // The role and priority travel together. A binding request without them counts as a kind
        // that nobody here handles, as the tables below expect, so a test that wants the request
        // processed passes true.
        if (iceRole) {
            message->AddAttribute(std::make_shared<parsing::StunIceControllingAttribute>(7));
            message->AddAttribute(std::make_shared<parsing::StunPriorityAttribute>(1862270975));
        }
        if (!username.empty()) {
            message->AddAttribute(std::make_shared<parsing::StunUsernameAttribute>(username));
        }
        if (!password.empty()) {
            message->SetPassword(password);
        }
        // Steps the last of the 12 bytes before writing, so the first message ends in 1, the next
        // in 2, and two messages in a row never carry the same transaction id.
        ++transactionId_[11];
        return codec_.Write(message, transactionId_);
    }

    // The pair is seen from the receiver: the remote port is the sender and A's own port the
    // receiver. The result is the manager's own answer and does not mean that the message had an
    // effect: dropped kinds and a forged signature give true as well, while a user name A was not
    // configured for gives false.
    bool Read(const Bytes& bytes, uint16_t fromPort = IceTestNetwork::kPortB) {
        return net_.a->messageHandlerManager->TryHandleRead(
            net_.socketA, MakeBuffer2(bytes),
            std::make_shared<network::SenderReceiverSocketAddressPair>(LoopbackEndpoint(fromPort),
                                                                       LoopbackEndpoint(IceTestNetwork::kPortA)));
    }

    // The name A expects in a request sent to it: A's own user name first, then B's. Such a
    // request is signed with the receiver's password, which is why password_ is agent A's and not
    // B's.
    const std::string good_ = "AAAAaaaaAAAAaaaa:BBBBbbbbBBBBbbbb";
    const std::string password_ = "passwordOfAgentA123456";
    IceTestNetwork net_;
    StunCodec codec_;
    parsing::StunTransactionId transactionId_{};
};

// Messages nobody here handles are logged and dropped, and leave no state for their address pair.
TEST_F(StunMessageDispatchTest, UnhandledKindsAreLoggedAndLeaveNoState) {
    const struct {
        const char* name;
        StunMessageClass messageClass;
        StunMessageMethod method;
        bool iceRole;
    } cases[] = {
        {"binding indication", StunMessageClass::kIndication, StunMessageMethod::kBinding, false},
        {"binding request without a role", StunMessageClass::kRequest, StunMessageMethod::kBinding, false},
        {"allocate answer (no TURN handling on this socket)", StunMessageClass::kSuccessResponse,
         StunMessageMethod::kAllocate, false},
        {"data indication", StunMessageClass::kIndication, StunMessageMethod::kData, false},
        {"send indication", StunMessageClass::kIndication, StunMessageMethod::kSend, false},
        {"channel bind", StunMessageClass::kRequest, StunMessageMethod::kChannelBind, false},
    };
    // The agent is shared by all the cases, so the zero counts checked at the end of each pass
    // also cover what the earlier cases might have left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sink for each case keeps a line logged by an earlier case from satisfying this
        // one.
        tavrin::test::CapturingLogSink sink;
        EXPECT_TRUE(Read(Message(c.messageClass, c.method, c.iceRole, good_, password_)));
        EXPECT_TRUE(sink.Contains("< Stun message that isn't a Message Type we can handle:StunMessage["));
        EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
        EXPECT_TRUE(net_.network->GetSent().empty());
    }
}

// Stands in for the ICE strategies. It claims each message it is given and leaves the bool output
// untouched, so a row that is routed here results in true.
class CountingStrategy : public IStunMessageHandlerStrategy {
public:
    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>&,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, bool*) override {
        ++calls;
        return true;
    }
    size_t calls = 0;
};

// Records what it was handed and gives the answer fixed at construction. Keeping the pointers lets
// the test prove that the handler passes on the very same message, socket and pair, not merely
// equal ones.
class FakeTurnMessageHandler : public ITurnMessageHandler {
public:
    explicit FakeTurnMessageHandler(bool answer) : answer_(answer) {}
    bool TryHandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>& socket,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) override {
        ++calls;
        lastMessage = message;
        lastSocket = socket;
        lastPair = pair;
        return answer_;
    }
    size_t calls = 0;
    std::shared_ptr<parsing::StunMessage> lastMessage;
    std::shared_ptr<network::ISocketReaderWriter> lastSocket;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> lastPair;

private:
    const bool answer_;
};

// Which messages of a pair go to the ICE strategies, which to the socket's TURN message handler (whose
// answer is the result), and which are logged and dropped.
TEST_F(StunMessageDispatchTest, TurnMethodsGoToTheTurnMessageHandlerWhenTheSocketHasOne) {
    enum class Turn { kAbsent, kAccepting, kRefusing };
    enum Route { kStrategies, kTurn, kWarning };
    // The TURN handler's answer matters just for messages routed to it: a binding error response
    // beside a refusing handler still gives true, because the strategies take it. Having a TURN
    // handler is not enough either, since Send and ChannelBind are logged and dropped even when it
    // would accept them.
    const struct {
        StunMessageMethod method;
        StunMessageClass messageClass;
        Turn turn;
        Route route;
        bool result;
    } cases[] = {
        {StunMessageMethod::kAllocate, StunMessageClass::kSuccessResponse, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kAllocate, StunMessageClass::kErrorResponse, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kAllocate, StunMessageClass::kRequest, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kAllocate, StunMessageClass::kSuccessResponse, Turn::kRefusing, kTurn, false},
        {StunMessageMethod::kAllocate, StunMessageClass::kSuccessResponse, Turn::kAbsent, kWarning, false},
        {StunMessageMethod::kRefresh, StunMessageClass::kSuccessResponse, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kRefresh, StunMessageClass::kErrorResponse, Turn::kRefusing, kTurn, false},
        {StunMessageMethod::kRefresh, StunMessageClass::kErrorResponse, Turn::kAbsent, kWarning, false},
        {StunMessageMethod::kData, StunMessageClass::kIndication, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kData, StunMessageClass::kIndication, Turn::kRefusing, kTurn, false},
        {StunMessageMethod::kData, StunMessageClass::kIndication, Turn::kAbsent, kWarning, false},
        {StunMessageMethod::kCreatePermission, StunMessageClass::kSuccessResponse, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kCreatePermission, StunMessageClass::kErrorResponse, Turn::kRefusing, kTurn, false},
        {StunMessageMethod::kCreatePermission, StunMessageClass::kIndication, Turn::kAccepting, kTurn, true},
        {StunMessageMethod::kCreatePermission, StunMessageClass::kSuccessResponse, Turn::kAbsent, kWarning, false},
        {StunMessageMethod::kSend, StunMessageClass::kIndication, Turn::kAccepting, kWarning, false},
        {StunMessageMethod::kSend, StunMessageClass::kIndication, Turn::kAbsent, kWarning, false},
        {StunMessageMethod::kChannelBind, StunMessageClass::kRequest, Turn::kAccepting, kWarning, false},
        {StunMessageMethod::kChannelBind, StunMessageClass::kSuccessResponse, Turn::kAccepting, kWarning, false},
        {StunMessageMethod::kBinding, StunMessageClass::kIndication, Turn::kAccepting, kWarning, false},
        {StunMessageMethod::kBinding, StunMessageClass::kRequest, Turn::kAccepting, kWarning, false},
        {StunMessageMethod::kBinding, StunMessageClass::kSuccessResponse, Turn::kAccepting, kStrategies, true},
        {StunMessageMethod::kBinding, StunMessageClass::kErrorResponse, Turn::kRefusing, kStrategies, true},
        {StunMessageMethod::kBinding, StunMessageClass::kSuccessResponse, Turn::kAbsent, kStrategies, true},
    };
    const auto logger = std::make_shared<logging::Logger>("STUN", boost::none, false);
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
        LoopbackEndpoint(IceTestNetwork::kPortB), LoopbackEndpoint(IceTestNetwork::kPortA));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << ", class "
                                        << static_cast<int>(c.messageClass) << ", TURN " << static_cast<int>(c.turn));
        // The strategy, the TURN handler and the message handler are made anew for each row, so a
        // call count is exactly 0 or 1 and needs no reset.
        const auto strategy = std::make_shared<CountingStrategy>();
        const auto turn =
            c.turn == Turn::kAbsent ? nullptr : std::make_shared<FakeTurnMessageHandler>(c.turn == Turn::kAccepting);
        // The handler is called directly here, without the manager in front of it, and reports a
        // dropped message as false. The same binding indication sent through Read in the test
        // above gives true.
        StunMessageHandler handler(nullptr, strategy, turn, logger);
        // Writing and reading back gives the handler a message as it would arrive from the
        // network. The row has no role attributes, so the binding request ends in the warning
        // route.
        const auto message = codec_.Read(Message(c.messageClass, c.method, false, "", ""));
        ASSERT_NE(message, nullptr);
        // Opened after the message was parsed, so that it captures the handler's own logging and
        // not that of the codec.
        tavrin::test::CapturingLogSink sink;
        EXPECT_EQ(handler.HandleMessage(message, net_.socketA, pair), c.result);
        EXPECT_EQ(strategy->calls, c.route == kStrategies ? 1u : 0u);
        // Rows with kAbsent passed a null handler and have no TURN calls to look at.
        if (turn != nullptr) {
            EXPECT_EQ(turn->calls, c.route == kTurn ? 1u : 0u);
            if (c.route == kTurn) {
                EXPECT_EQ(turn->lastMessage, message);
                EXPECT_EQ(turn->lastSocket, net_.socketA);
                EXPECT_EQ(turn->lastPair, pair);
            }
        }
        // Compared in both directions: the warning has to appear for a dropped message and has to
        // be absent when a strategy or the TURN handler received it.
        EXPECT_EQ(sink.Contains("< Stun message that isn't a Message Type we can handle:StunMessage["),
                  c.route == kWarning);
    }
}

// Both halves of the name count. The first request has A's own name with an unknown peer, the
// second an unknown local name with the right peer; each is refused with false although the
// password is the right one for A.
TEST_F(StunMessageDispatchTest, UserNamesThisSocketWasNotConfiguredForAreRefused) {
    EXPECT_FALSE(Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true,
                              "AAAAaaaaAAAAaaaa:SomeoneElse", password_)));
    EXPECT_FALSE(Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true,
                              "ZZZZzzzzZZZZzzzz:BBBBbbbbBBBBbbbb", password_)));
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
    EXPECT_TRUE(net_.a->collection->GetAddressPairToStunConnection().empty());
    // A header the reader cannot read (no magic cookie) builds nothing; the reader reports it.
    tavrin::test::ExpectedDebugAssertions expected;
    // The bytes start with type 0x0001 and length 0x0008, then have 99999999 where the STUN magic
    // cookie 2112A442 belongs. Unlike the refused names above, unreadable input gives true, and
    // the assertion it raises is expected until the end of the test.
    EXPECT_TRUE(Read(FromHex("000100089999999900000000000000000000000000000000")));
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
}

// A registered user name with a forged signature makes no peer-reflexive connection and keeps no state.
TEST_F(StunMessageDispatchTest, UnsignedRequestFromAnUnknownAddressMakesNothing) {
    EXPECT_TRUE(
        Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true, good_, "notThePasswordAtAll123")));
    EXPECT_TRUE(net_.a->collection->GetAddressPairToStunConnection().empty());
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
    // The same request with the right password is the counterpart: one connection and one address
    // pair appear, which shows that the password alone made the difference above.
    EXPECT_TRUE(Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true, good_, password_)));
    EXPECT_EQ(net_.a->collection->GetAddressPairToStunConnection().size(), 1u);
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 1u);
}

// Authentic peers from ever more addresses: the state per address pair stays capped.
TEST_F(StunMessageDispatchTest, StatePerAddressPairIsCapped) {
    // The receiver is the same each time, so each new port is a new address pair, 40 more than the
    // cap. The counter is 16 bits wide: 10000 plus the cap plus 40 has to stay within 65535, or
    // the loop would wrap and not end. Requests beyond the cap still have to return true; they
    // just may not raise the count.
    for (uint16_t port = 10000; port < 10000 + StunMessageHandlerManager::kMaximumAddressPairs + 40; ++port) {
        ASSERT_TRUE(
            Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true, good_, password_), port));
    }
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), StunMessageHandlerManager::kMaximumAddressPairs);
}

// An ICE restart pings one address pair under two local user names; an answer without USERNAME is
// still handled (the newest pinged candidate's names) and nothing is thrown into the read thread.
TEST_F(StunMessageDispatchTest, TwoLocalUserNamesOnOnePairThrowNothing) {
    // The first candidate uses A's original credentials. The one built next has the same socket
    // and remote address but the local name of the restart, so both end up under one key.
    const auto first = net_.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    const auto restartedCandidate = net_.a->candidateFactory->CreateStunCandidate(
        StunCandidateOrigin::kApplication, sdp::SdpCandidateAttributeCandidateType::kHost,
        {sdp::SdpCandidateAttributeComponentIdType::kRtp},
        [] {
            sdp::IceCredentials credentials;
            credentials.isSet = true;
            credentials.username = "RRRRrrrrRRRRrrrr";
            credentials.password = "restartedPassword12345";
            return credentials;
        }(),
        net_.a->RemoteCredentials(), LoopbackEndpoint(IceTestNetwork::kPortB), 1);
    const auto restarted = net_.a->connectionCandidateFactory->CreateStunConnectionCandidate(
        restartedCandidate,
        network::LocalSocketIdAndRemoteAddress(net_.socketA->GetSocketId(), LoopbackEndpoint(IceTestNetwork::kPortB)));
    // The registration has to stay in a variable: disposing of it takes the candidate out again.
    // The password registration after it works the same way.
    const auto registration = net_.a->candidateManager->RegisterStunConnectionCandidate(restarted);
    const auto restartedPassword = net_.a->localPasswords->AddPassword("RRRRrrrrRRRRrrrr", "restartedPassword12345");
    // The order decides the outcome. The restarted candidate is pinged last, so its local name is
    // the one expected from the collection below; with the two calls swapped the newest ping would
    // belong to the first candidate.
    net_.a->handshakeHandler->SendBindingRequest(first, net_.socketA);
    net_.a->handshakeHandler->SendBindingRequest(restarted, net_.socketA);

    std::string local;
    std::string remote;
    std::shared_ptr<StunConnectionCandidateCollection> collection;
    // The visitor keeps the last collection it is shown. The assertion after it stops the test
    // before a null one could be used.
    net_.a->candidateManager->VisitStunConnectionCandidateCollections(
        [&](const network::LocalSocketIdAndRemoteAddress&,
            const std::shared_ptr<StunConnectionCandidateCollection>& c) { collection = c; });
    ASSERT_NE(collection, nullptr);
    tavrin::test::CapturingLogSink sink;
    // With two local names on one pair the lookup still succeeds: it picks the names of the
    // candidate pinged last and logs the ambiguity. The remote name is B's for both candidates.
    EXPECT_TRUE(collection->TryGetUserNamesForStunMessage(
        std::make_shared<network::SenderReceiverSocketAddressPair>(LoopbackEndpoint(IceTestNetwork::kPortB),
                                                                   LoopbackEndpoint(IceTestNetwork::kPortA)),
        &local, &remote));
    EXPECT_EQ(local, "RRRRrrrrRRRRrrrr");
    EXPECT_EQ(remote, "BBBBbbbbBBBBbbbb");
    EXPECT_TRUE(sink.Contains("Currently we expect there to be only one user name per socket pair."));
    // An answer is signed with the password of the side that sends it, so this one uses B's. It
    // has no USERNAME, which makes the handler depend on the lookup tested above. Whether it is
    // accepted is not checked, just that nothing is thrown.
    EXPECT_NO_THROW(Read(
        Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding, false, "", "passwordOfAgentB123456")));
}

TEST(StunConnectionCandidateManagerTest, RegistrationsAreCappedAndReplayedToNewListeners) {
    IceTestNetwork net;
    // One more than a pair may hold: with a cap of 16, the 17th candidate for port 7000 is not
    // kept.
    for (uint16_t i = 0; i < StunConnectionCandidateManager::kMaximumCandidatesPerAddressPair + 1; ++i) {
        net.a->AddRemoteCandidate(LoopbackEndpoint(7000));
    }
    // Port 7000 already takes one of the 256 pairs. Of the 256 ports tried here 255 still fit, and
    // the last is turned away.
    for (uint16_t port = 7001; port < 7001 + StunConnectionCandidateManager::kMaximumAddressPairs; ++port) {
        net.a->AddRemoteCandidate(LoopbackEndpoint(port));
    }
    size_t added = 0;
    // The candidates were registered before this listener existed, so the count comes entirely
    // from the replay during this call: 16 + 256 - 1 = 271. The counter is declared first because
    // the handler holds a reference to it.
    const auto listeners = net.a->candidateManager->RegisterStunConnectionCandidateAddedAndRemovedHandlers(
        [&added](const std::shared_ptr<StunConnectionCandidate>&) {
            ++added;
            return true;
        },
        [](const std::shared_ptr<StunConnectionCandidate>&) { return true; });
    // 16 on the first pair, then 255 more pairs, one candidate each.
    EXPECT_EQ(added, StunConnectionCandidateManager::kMaximumCandidatesPerAddressPair +
                         StunConnectionCandidateManager::kMaximumAddressPairs - 1);
}

TEST(StunPasswordManagerTest, OneRegistrationPerUserNameUntilDisposed) {
    IceTestNetwork net;
    const auto& passwords = net.a->remotePasswords;
    std::string password;
    {
        // The block limits the expected assertion to the duplicate registration; an assertion
        // raised by the lines after it is not covered.
        tavrin::test::ExpectedDebugAssertions expected;
        // B's name is already registered by the network setup. A second registration gives null
        // and raises one assertion, and the lookup below proves that the first password was not
        // overwritten.
        EXPECT_EQ(passwords->AddPassword("BBBBbbbbBBBBbbbb", "another"), nullptr);
        EXPECT_EQ(expected.Count(), 1u);
    }
    ASSERT_TRUE(passwords->TryGetPassword("BBBBbbbbBBBBbbbb", &password));
    EXPECT_EQ(password, "passwordOfAgentB123456");
    // This name differs from B's in case alone, yet it counts as a different user and gets a
    // registration of its own.
    auto registration = passwords->AddPassword("bbbbBBBBbbbbBBBB", "caseMatters");
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(passwords->ContainsPasswordForUsername("bbbbBBBBbbbbBBBB"));
    // The returned object owns the entry: releasing it removes the name at once.
    registration.reset();
    EXPECT_FALSE(passwords->ContainsPasswordForUsername("bbbbBBBBbbbbBBBB"));
}

TEST(StunUsernameGeneratorTest, SixteenAlphanumericCharactersSpreadOverTheAlphabet) {
    const StunUsernameGenerator generator(std::make_shared<const random::AlphaNumericRandomStringGenerator>());
    std::set<char> seen;
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const std::string name = generator.GenerateUsername();
        ASSERT_EQ(name.size(), 16u);
        for (const char c : name) {
            // The cast is needed because std::isalnum is undefined for negative values, which a
            // plain char can have.
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
            seen.insert(c);
        }
        names.insert(name);
    }
    // With 16 characters from an alphabet of 62, a repeat among 200 names is so unlikely that one
    // would point to a broken random source.
    EXPECT_EQ(names.size(), 200u);
    // 3,200 draws over 62 characters: every one appears.
    EXPECT_EQ(seen.size(), random::AlphaNumericRandomStringGenerator::kAlphabetSize);
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
