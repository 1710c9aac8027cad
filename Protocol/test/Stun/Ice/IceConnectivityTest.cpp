#include "ProtocolTest/Stun/IceTestNetwork.h"

#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

size_t CountWriteable(const IceTestAgent& agent) {
    size_t count = 0;
    for (const auto& entry : agent.collection->GetAddressPairToStunConnection()) {
        count += entry.second->IsWriteable() ? 1 : 0;
    }
    return count;
}

// A announces B as a candidate; B learns A only from A's checks (peer-reflexive).
TEST(IceConnectivityTest, CheckAnswerPeerReflexiveConnectionPingAndSelection) {
    IceTestNetwork net;
    net.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    net.a->StartPinging();
    net.b->StartPinging();

    net.Run(1s);

    ASSERT_EQ(net.a->finishedHandshakes.size(), 1u);
    ASSERT_EQ(net.b->finishedHandshakes.size(), 1u);
    const auto& atA = net.a->finishedHandshakes.front();
    const auto& atB = net.b->finishedHandshakes.front();
    EXPECT_TRUE(atA->IsReadable() && atA->IsWriteable() && atA->HasValidRequestResponse());
    EXPECT_TRUE(atB->IsReadable() && atB->IsWriteable());
    EXPECT_EQ(atB->GetCandidate()->origin, StunCandidateOrigin::kNetwork);
    EXPECT_EQ(atB->GetCandidate()->candidateType, sdp::SdpCandidateAttributeCandidateType::kUnknown);
    EXPECT_EQ(atB->GetLocalSocketIdAndRemoteAddress().GetRemoteAddress()->GetPort(), IceTestNetwork::kPortA);
    // The role conflict of two agents that both start controlled ends with exactly one controlling.
    EXPECT_NE(net.a->handshakeHandler->IsControlling(), net.b->handshakeHandler->IsControlling());

    std::shared_ptr<StunConnection> active;
    ASSERT_TRUE(net.a->provider->TrySetActiveStunConnection(&active));
    EXPECT_EQ(active, atA);
    EXPECT_TRUE(atA->IsSelected(nullptr));
    ASSERT_TRUE(net.b->provider->TrySetActiveStunConnection(&active));
    EXPECT_EQ(active, atB);

    // Signalled once per pair, however long the pings go on.
    net.Run(20s, 50ms);
    EXPECT_EQ(net.a->finishedHandshakes.size(), 1u);
    EXPECT_EQ(net.b->finishedHandshakes.size(), 1u);
    StunMessageDuration rtt;
    EXPECT_TRUE(atA->TryGetWeightedRtt(&rtt));
    EXPECT_DOUBLE_EQ(atA->GetReliability(), 1.0);
}

// Answers that are not from the peer, or not to a request of ours, make nothing writeable.
TEST(IceConnectivityTest, ForgedAnswersMakeNothingWriteable) {
    IceTestNetwork net;
    // B never answers: its socket delivers nowhere useful.
    net.network->SetDropFilter(
        [](const dtls::test::InMemoryDatagram& datagram) { return datagram.to->GetPort() == IceTestNetwork::kPortB; });
    net.a->AddRemoteCandidate(LoopbackEndpoint(IceTestNetwork::kPortB));
    net.a->StartPinging();
    net.Run(20ms);
    ASSERT_FALSE(net.network->GetSent().empty());
    const auto request = net.a->codec.Read(net.network->GetSent().front().bytes);
    ASSERT_NE(request, nullptr);
    const auto transactionId = request->GetHeader()->transactionId;

    const auto forge = [&](const std::string& password, parsing::StunTransactionId id) {
        auto answer = net.a->codec.messageFactory->CreateStunMessage(parsing::StunMessageClass::kSuccessResponse,
                                                                     parsing::StunMessageMethod::kBinding);
        parsing::StunMappedAddress mapped;
        mapped.port = IceTestNetwork::kPortA;
        mapped.address.ipV4 = 0x7F000001;
        answer->AddAttribute(std::make_shared<parsing::StunXorMappedAddressAttribute>(mapped));
        answer->SetPassword(password);
        net.socketA->Deliver(net.a->codec.Write(answer, id), LoopbackEndpoint(IceTestNetwork::kPortB));
    };
    // Signed with a password that is not the peer's.
    forge("notThePeersPassword123", transactionId);
    // Signed correctly but answering nothing we sent.
    auto otherId = transactionId;
    otherId[0] ^= 0xFF;
    forge("passwordOfAgentB123456", otherId);
    net.Run(100ms);

    // The correctly signed one made the pair a connection; neither made it writeable.
    EXPECT_EQ(net.a->collection->GetAddressPairToStunConnection().size(), 1u);
    EXPECT_EQ(CountWriteable(*net.a), 0u);
    EXPECT_TRUE(net.a->finishedHandshakes.empty());
}

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
