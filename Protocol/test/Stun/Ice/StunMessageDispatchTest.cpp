#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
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
    Bytes Message(StunMessageClass messageClass, StunMessageMethod method, bool iceRole, const std::string& username,
                  const std::string& password) {
        auto message = codec_.messageFactory->CreateStunMessage(messageClass, method);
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
        ++transactionId_[11];
        return codec_.Write(message, transactionId_);
    }

    bool Read(const Bytes& bytes, uint16_t fromPort = IceTestNetwork::kPortB) {
        return net_.a->messageHandlerManager->TryHandleRead(
            net_.socketA, MakeBuffer2(bytes),
            std::make_shared<network::SenderReceiverSocketAddressPair>(LoopbackEndpoint(fromPort),
                                                                       LoopbackEndpoint(IceTestNetwork::kPortA)));
    }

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
        {"allocate answer (TURN not wired here)", StunMessageClass::kSuccessResponse, StunMessageMethod::kAllocate,
         false},
        {"data indication", StunMessageClass::kIndication, StunMessageMethod::kData, false},
        {"send indication", StunMessageClass::kIndication, StunMessageMethod::kSend, false},
        {"channel bind", StunMessageClass::kRequest, StunMessageMethod::kChannelBind, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::CapturingLogSink sink;
        EXPECT_TRUE(Read(Message(c.messageClass, c.method, c.iceRole, good_, password_)));
        EXPECT_TRUE(sink.Contains("< Stun message that isn't a Message Type we can handle:StunMessage["));
        EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
        EXPECT_TRUE(net_.network->GetSent().empty());
    }
}

TEST_F(StunMessageDispatchTest, UserNamesThisSocketWasNotConfiguredForAreRefused) {
    EXPECT_FALSE(Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true,
                              "AAAAaaaaAAAAaaaa:SomeoneElse", password_)));
    EXPECT_FALSE(Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true,
                              "ZZZZzzzzZZZZzzzz:BBBBbbbbBBBBbbbb", password_)));
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
    EXPECT_TRUE(net_.a->collection->GetAddressPairToStunConnection().empty());
    // A header the reader cannot read (no magic cookie) builds nothing; the reader reports it.
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_TRUE(Read(FromHex("000100089999999900000000000000000000000000000000")));
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
}

// A registered user name with a forged signature makes no peer-reflexive connection and keeps no state.
TEST_F(StunMessageDispatchTest, UnsignedRequestFromAnUnknownAddressMakesNothing) {
    EXPECT_TRUE(
        Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true, good_, "notThePasswordAtAll123")));
    EXPECT_TRUE(net_.a->collection->GetAddressPairToStunConnection().empty());
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 0u);
    EXPECT_TRUE(Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true, good_, password_)));
    EXPECT_EQ(net_.a->collection->GetAddressPairToStunConnection().size(), 1u);
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), 1u);
}

// Authentic peers from ever more addresses: the state per address pair stays capped.
TEST_F(StunMessageDispatchTest, StatePerAddressPairIsCapped) {
    for (uint16_t port = 10000; port < 10000 + StunMessageHandlerManager::kMaximumAddressPairs + 40; ++port) {
        ASSERT_TRUE(
            Read(Message(StunMessageClass::kRequest, StunMessageMethod::kBinding, true, good_, password_), port));
    }
    EXPECT_EQ(net_.a->messageHandlerManager->GetAddressPairCount(), StunMessageHandlerManager::kMaximumAddressPairs);
}

// An ICE restart pings one address pair under two local user names; an answer without USERNAME is
// still handled (the newest pinged candidate's names) and nothing is thrown into the read thread.
TEST_F(StunMessageDispatchTest, TwoLocalUserNamesOnOnePairThrowNothing) {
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
    const auto registration = net_.a->candidateManager->RegisterStunConnectionCandidate(restarted);
    const auto restartedPassword = net_.a->localPasswords->AddPassword("RRRRrrrrRRRRrrrr", "restartedPassword12345");
    net_.a->handshakeHandler->SendBindingRequest(first, net_.socketA);
    net_.a->handshakeHandler->SendBindingRequest(restarted, net_.socketA);

    std::string local;
    std::string remote;
    std::shared_ptr<StunConnectionCandidateCollection> collection;
    net_.a->candidateManager->VisitStunConnectionCandidateCollections(
        [&](const network::LocalSocketIdAndRemoteAddress&,
            const std::shared_ptr<StunConnectionCandidateCollection>& c) { collection = c; });
    ASSERT_NE(collection, nullptr);
    tavrin::test::CapturingLogSink sink;
    EXPECT_TRUE(collection->TryGetUserNamesForStunMessage(
        std::make_shared<network::SenderReceiverSocketAddressPair>(LoopbackEndpoint(IceTestNetwork::kPortB),
                                                                   LoopbackEndpoint(IceTestNetwork::kPortA)),
        &local, &remote));
    EXPECT_EQ(local, "RRRRrrrrRRRRrrrr");
    EXPECT_EQ(remote, "BBBBbbbbBBBBbbbb");
    EXPECT_TRUE(sink.Contains("Currently we expect there to be only one user name per socket pair."));
    EXPECT_NO_THROW(Read(
        Message(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding, false, "", "passwordOfAgentB123456")));
}

TEST(StunConnectionCandidateManagerTest, RegistrationsAreCappedAndReplayedToNewListeners) {
    IceTestNetwork net;
    for (uint16_t i = 0; i < StunConnectionCandidateManager::kMaximumCandidatesPerAddressPair + 1; ++i) {
        net.a->AddRemoteCandidate(LoopbackEndpoint(7000));
    }
    for (uint16_t port = 7001; port < 7001 + StunConnectionCandidateManager::kMaximumAddressPairs; ++port) {
        net.a->AddRemoteCandidate(LoopbackEndpoint(port));
    }
    size_t added = 0;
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
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(passwords->AddPassword("BBBBbbbbBBBBbbbb", "another"), nullptr);
        EXPECT_EQ(expected.Count(), 1u);
    }
    ASSERT_TRUE(passwords->TryGetPassword("BBBBbbbbBBBBbbbb", &password));
    EXPECT_EQ(password, "passwordOfAgentB123456");
    auto registration = passwords->AddPassword("bbbbBBBBbbbbBBBB", "caseMatters");
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(passwords->ContainsPasswordForUsername("bbbbBBBBbbbbBBBB"));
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
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
            seen.insert(c);
        }
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 200u);
    // 3,200 draws over 62 characters: every one appears.
    EXPECT_EQ(seen.size(), random::AlphaNumericRandomStringGenerator::kAlphabetSize);
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
