#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"
#include "Protocol/Stun/Parsing/StunIceControllingAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using parsing::StunAttributeType;
using parsing::StunMessageClass;
using parsing::StunMessageMethod;

constexpr char kLocalUfrag[] = "AAAAaaaaAAAAaaaa";
constexpr char kLocalPassword[] = "passwordOfAgentA123456";
constexpr char kRemoteUfrag[] = "BBBBbbbbBBBBbbbb";
constexpr char kRemotePassword[] = "passwordOfAgentB123456";

enum class Role { kNone, kControlling, kControlled };
enum class TieBreaker { kBelowOurs, kAboveOurs };

class StunIceHandshakeHandlerTest : public ::testing::Test {
protected:
    StunIceHandshakeHandlerTest() {
        candidate_ = net_.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
        handler_ = net_.a->handshakeHandler;
    }

    uint64_t Theirs(TieBreaker relation) {
        const uint64_t ours = handler_->GetTieBreaker();
        if (relation == TieBreaker::kBelowOurs) {
            return ours == 0 ? 0 : ours - 1;
        }
        return ours == UINT64_MAX ? ours : ours + 1;
    }

    // A request of the peer's, as it would write it, then read back as we receive it.
    std::shared_ptr<parsing::StunMessage> Request(Role role, uint64_t tieBreaker, const std::string& username,
                                                  const std::string& password, bool fingerprint = true) {
        auto request =
            codec_.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
        if (role == Role::kControlling) {
            request->AddAttribute(std::make_shared<parsing::StunIceControllingAttribute>(tieBreaker));
        } else if (role == Role::kControlled) {
            request->AddAttribute(std::make_shared<parsing::StunIceControlledAttribute>(tieBreaker));
        }
        request->AddAttribute(std::make_shared<parsing::StunPriorityAttribute>(1862270975));
        if (!username.empty()) {
            request->AddAttribute(std::make_shared<parsing::StunUsernameAttribute>(username));
        }
        if (!password.empty()) {
            request->SetPassword(password);
        }
        ++transactionId_[11];
        return codec_.Read(codec_.Write(request, transactionId_, fingerprint));
    }

    // What A sent since the last call, read back.
    std::vector<std::shared_ptr<parsing::StunMessage>> Sent() {
        std::vector<std::shared_ptr<parsing::StunMessage>> messages;
        const auto& sent = net_.network->GetSent();
        for (; seen_ < sent.size(); ++seen_) {
            if (sent[seen_].from->GetPort() == IceTestNetwork::kPortA) {
                readers_.emplace_back();
                messages.push_back(readers_.back().Read(sent[seen_].bytes));
            }
        }
        return messages;
    }

    static uint16_t ErrorCode(const parsing::StunMessage& message) {
        std::shared_ptr<parsing::IStunAttribute> attribute;
        if (!message.TryGetAttribute(StunAttributeType::kErrorCode, &attribute)) {
            return 0;
        }
        return dynamic_cast<const parsing::StunErrorCodeAttribute&>(*attribute).GetErrorCode();
    }

    IceTestNetwork net_;
    StunCodec codec_;
    std::vector<StunCodec> readers_;
    parsing::StunTransactionId transactionId_{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}};
    size_t seen_ = 0;
    std::shared_ptr<StunConnectionCandidate> candidate_;
    std::shared_ptr<StunIceHandshakeHandler> handler_;
};

struct IncomingCase {
    const char* name;
    bool startControlling;
    Role role;
    TieBreaker theirs;
    std::string username;
    std::string password;
    bool fingerprint;
    // Expected: HandleMessage's result, the answer (0 none, 200 success, else the error code), whether the
    // answer is signed with the local password, whether the pair became readable, the role after.
    bool handled;
    uint16_t answer;
    bool signedAnswer;
    bool readable;
    bool controllingAfter;
};

const std::string kGood = std::string(kLocalUfrag) + ":" + kRemoteUfrag;

TEST_F(StunIceHandshakeHandlerTest, IncomingRequestsTable) {
    const std::vector<IncomingCase> cases = {
        {"peer controlling, we controlled", false, Role::kControlling, TieBreaker::kAboveOurs, kGood, kLocalPassword,
         true, true, 200, true, true, false},
        {"both controlled, ours larger: we take control", false, Role::kControlled, TieBreaker::kBelowOurs, kGood,
         kLocalPassword, true, true, 200, true, true, true},
        {"both controlled, ours smaller: 487, we stay", false, Role::kControlled, TieBreaker::kAboveOurs, kGood,
         kLocalPassword, true, true, 487, true, false, false},
        {"both controlling, ours larger: 487, we stay", true, Role::kControlling, TieBreaker::kBelowOurs, kGood,
         kLocalPassword, true, true, 487, true, false, true},
        {"both controlling, ours smaller: we yield", true, Role::kControlling, TieBreaker::kAboveOurs, kGood,
         kLocalPassword, true, true, 200, true, true, false},
        {"peer controlled, we controlling", true, Role::kControlled, TieBreaker::kAboveOurs, kGood, kLocalPassword,
         true, true, 200, true, true, true},
        {"no FINGERPRINT", false, Role::kControlling, TieBreaker::kAboveOurs, kGood, kLocalPassword, false, false, 0,
         false, false, false},
        {"integrity under another password", false, Role::kControlling, TieBreaker::kAboveOurs, kGood,
         "someOtherPassword12345", true, false, 0, false, false, false},
        {"no MESSAGE-INTEGRITY", false, Role::kControlling, TieBreaker::kAboveOurs, kGood, "", true, false, 0, false,
         false, false},
        {"foreign local fragment: 401", false, Role::kControlling, TieBreaker::kAboveOurs,
         std::string("ZZZZzzzzZZZZzzzz:") + kRemoteUfrag, kLocalPassword, true, false, 401, false, false, false},
        {"no USERNAME: 401", false, Role::kControlling, TieBreaker::kAboveOurs, "", kLocalPassword, true, false, 401,
         false, false, false},
        {"foreign role conflict unsigned: dropped", false, Role::kControlled, TieBreaker::kAboveOurs, kGood,
         "someOtherPassword12345", true, false, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IceTestNetwork net;
        net_.a.swap(net.a);
        net_.socketA.swap(net.socketA);
        net_.network.swap(net.network);
        seen_ = 0;
        candidate_ = net_.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
        handler_ = net_.a->handshakeHandler;
        if (c.startControlling) {
            ASSERT_TRUE(handler_->HandleMessage(
                Request(Role::kControlled, Theirs(TieBreaker::kBelowOurs), kGood, kLocalPassword), candidate_,
                net_.socketA));
            ASSERT_TRUE(handler_->IsControlling());
            candidate_ = net_.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
            Sent();
        }
        const auto request = Request(c.role, Theirs(c.theirs), c.username, c.password, c.fingerprint);
        ASSERT_NE(request, nullptr);

        EXPECT_EQ(handler_->HandleMessage(request, candidate_, net_.socketA), c.handled);

        const auto sent = Sent();
        EXPECT_EQ(!IsNever(candidate_->GetLastIncomingPingTime()), c.readable);
        EXPECT_EQ(handler_->IsControlling(), c.controllingAfter);
        if (c.answer == 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        const auto& answer = *sent.front();
        EXPECT_EQ(answer.GetHeader()->transactionId, request->GetHeader()->transactionId);
        EXPECT_TRUE(answer.VerifyFingerprint());
        EXPECT_EQ(answer.VerifyIntegrity(kLocalPassword), c.signedAnswer);
        EXPECT_EQ(answer.Contains(StunAttributeType::kMessageIntegrity), c.signedAnswer);
        if (c.answer == 200) {
            EXPECT_EQ(answer.GetMessageClass(), StunMessageClass::kSuccessResponse);
            std::shared_ptr<parsing::IStunAttribute> mapped;
            ASSERT_TRUE(answer.TryGetAttribute(StunAttributeType::kXorMappedAddress, &mapped));
            const auto& address =
                dynamic_cast<const parsing::StunXorMappedAddressAttribute&>(*mapped).GetMappedAddress();
            EXPECT_EQ(address.port, IceTestNetwork::kPortB);
            EXPECT_EQ(address.address.ipV4, 0x7F000001u);
        } else {
            EXPECT_EQ(answer.GetMessageClass(), StunMessageClass::kErrorResponse);
            EXPECT_EQ(ErrorCode(answer), c.answer);
        }
    }
}

// An IPv6 peer is told its address with family 2 and all 16 bytes.
TEST_F(StunIceHandshakeHandlerTest, AnswersAnIpv6PeerWithItsFullAddress) {
    const auto remote = std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("2001:db8::7"), 7000));
    const auto v6 = net_.a->AddRemoteCandidate(remote);
    const auto request = Request(Role::kControlling, 1, kGood, kLocalPassword);
    ASSERT_TRUE(handler_->HandleMessage(request, v6, net_.socketA));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(net_.network->GetSent().back().to->GetIpAddress()->ToString(), "2001:db8::7");
    std::shared_ptr<parsing::IStunAttribute> mapped;
    ASSERT_TRUE(sent[0]->TryGetAttribute(StunAttributeType::kXorMappedAddress, &mapped));
    const auto& address = dynamic_cast<const parsing::StunXorMappedAddressAttribute&>(*mapped).GetMappedAddress();
    EXPECT_EQ(address.family, parsing::StunMappedAddressFamilyType::kIpV6);
    EXPECT_EQ(address.port, 7000);
    EXPECT_EQ(address.address.ipV6, boost::asio::ip::make_address_v6("2001:db8::7").to_bytes());
}

// Requests in the order the writer puts them, with one tie-breaker for the agent and PRIORITY the
// peer-reflexive priority of RFC 8445, section 7.1.1.
TEST_F(StunIceHandshakeHandlerTest, BindingRequestsCarryTheIceAttributesInOrder) {
    handler_->SendBindingRequest(candidate_, net_.socketA);
    handler_->SendBindingRequest(candidate_, net_.socketA);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    std::vector<StunAttributeType> order;
    for (const auto& attribute : sent[0]->GetAttributes()) {
        order.push_back(attribute->GetAttributeType());
    }
    EXPECT_EQ(order, (std::vector<StunAttributeType>{StunAttributeType::kIceControlled, StunAttributeType::kPriority,
                                                     StunAttributeType::kUsername, StunAttributeType::kMessageIntegrity,
                                                     StunAttributeType::kFingerprint}));
    EXPECT_TRUE(sent[0]->VerifyIntegrity(kRemotePassword));
    std::string username;
    ASSERT_TRUE(sent[0]->TryGetUsername(&username));
    EXPECT_EQ(username, std::string(kRemoteUfrag) + ":" + kLocalUfrag);
    std::shared_ptr<parsing::IStunAttribute> priority;
    ASSERT_TRUE(sent[0]->TryGetAttribute(StunAttributeType::kPriority, &priority));
    EXPECT_EQ(dynamic_cast<const parsing::StunPriorityAttribute&>(*priority).GetPriority(), 1862270975u);
    EXPECT_NE(sent[0]->GetHeader()->transactionId, sent[1]->GetHeader()->transactionId);
    std::shared_ptr<parsing::IStunAttribute> first;
    std::shared_ptr<parsing::IStunAttribute> second;
    ASSERT_TRUE(sent[0]->TryGetAttribute(StunAttributeType::kIceControlled, &first));
    ASSERT_TRUE(sent[1]->TryGetAttribute(StunAttributeType::kIceControlled, &second));
    EXPECT_EQ(dynamic_cast<const parsing::StunIceControlledAttribute&>(*first).GetTieBreakingNumber(),
              handler_->GetTieBreaker());
    EXPECT_EQ(dynamic_cast<const parsing::StunIceControlledAttribute&>(*second).GetTieBreakingNumber(),
              handler_->GetTieBreaker());
    EXPECT_EQ(candidate_->GetRequestTracker()->GetTrackedRequestCount(), 2u);
}

// A request to a STUN server has no USERNAME or MESSAGE-INTEGRITY.
TEST_F(StunIceHandshakeHandlerTest, StunServerRequestsAreUnsigned) {
    const auto server = net_.a->AddStunServer(LoopbackEndpoint(3478));
    handler_->SendBindingRequest(server, net_.socketA);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<StunAttributeType> order;
    for (const auto& attribute : sent[0]->GetAttributes()) {
        order.push_back(attribute->GetAttributeType());
    }
    EXPECT_EQ(order, (std::vector<StunAttributeType>{StunAttributeType::kIceControlled, StunAttributeType::kPriority,
                                                     StunAttributeType::kFingerprint}));
}

// A signed 487 answering a request sent as controlled switches us once and sends a new check at once;
// another 487 for a request sent before the switch changes nothing.
TEST_F(StunIceHandshakeHandlerTest, RoleConflictAnswerSwitchesOnce) {
    handler_->SendBindingRequest(candidate_, net_.socketA);
    handler_->SendBindingRequest(candidate_, net_.socketA);
    const auto requests = Sent();
    ASSERT_EQ(requests.size(), 2u);
    const auto conflict = [&](const parsing::StunMessage& request, const std::string& password) {
        auto answer =
            codec_.messageFactory->CreateStunMessage(StunMessageClass::kErrorResponse, StunMessageMethod::kBinding);
        answer->AddAttribute(std::make_shared<parsing::StunErrorCodeAttribute>(0, 4, 87, "Role Conflict"));
        answer->SetPassword(password);
        return codec_.Read(codec_.Write(answer, request.GetHeader()->transactionId));
    };
    // Unsigned by the peer: ignored.
    EXPECT_FALSE(handler_->HandleMessage(conflict(*requests[0], "someOtherPassword12345"), candidate_, net_.socketA));
    EXPECT_FALSE(handler_->IsControlling());
    EXPECT_TRUE(Sent().empty());

    EXPECT_TRUE(handler_->HandleMessage(conflict(*requests[0], kRemotePassword), candidate_, net_.socketA));
    EXPECT_TRUE(handler_->IsControlling());
    const auto resent = Sent();
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_TRUE(resent[0]->Contains(StunAttributeType::kIceControlling));
    EXPECT_TRUE(resent[0]->Contains(StunAttributeType::kUseCandidate));

    EXPECT_TRUE(handler_->HandleMessage(conflict(*requests[1], kRemotePassword), candidate_, net_.socketA));
    EXPECT_TRUE(handler_->IsControlling());
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
