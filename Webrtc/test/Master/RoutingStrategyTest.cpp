/*
 * Checks which slave connections a packet from the master is routed to. The RTP strategy answers
 * with at most one id and rotates over slaves able to send, while the two report strategies answer
 * with every live slave they were given. The strategies do not keep slaves alive: the fixture's
 * map owns the mocks, so erasing an entry there is how a test makes a slave disappear. The last
 * test puts the strategies behind a manager that passes additions on and finds a strategy by
 * packet type.
 */
#include "Common/System/TavrinException.h"
#include "Master/MasterToSlavePeerConnectionPacketRoutingStrategyManager.h"
#include "Master/MasterToSlavePeerConnectionReceiverReportRoutingStrategy.h"
#include "Master/MasterToSlavePeerConnectionRtpPacketRoutingStrategy.h"
#include "Master/MasterToSlavePeerConnectionSenderReportRoutingStrategy.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using protocol::sdp::SdpSendRecvType;
using ::testing::NiceMock;
using ::testing::Return;
using Ids = std::vector<uint64_t>;

class RoutingStrategyTest : public ::testing::Test {
protected:
    // Makes a mock that reports the given id and stores it in slaves_, which is what keeps it
    // alive after the caller drops the returned pointer. Reusing an id replaces the earlier mock,
    // which then counts as gone for any strategy still referring to it.
    std::shared_ptr<IRtcPeerConnection> Slave(uint64_t id) {
        auto slave = std::make_shared<NiceMock<webrtc::test::MockRtcPeerConnection>>();
        ON_CALL(*slave, GetPeerConnectionId()).WillByDefault(Return(id));
        slaves_[id] = slave;
        return slave;
    }
    // The RTP strategy's answers to `count` packets, flattened; 0 marks a packet nobody got.
    Ids Route(size_t count) {
        Ids result;
        for (size_t i = 0; i < count; ++i) {
            const Ids ids = rtp_.WhereToRouteTo(nullptr);
            // Only the first id is recorded below, so a second one would go unnoticed without this
            // check.
            EXPECT_LE(ids.size(), 1u);
            result.push_back(ids.empty() ? 0 : ids.front());
        }
        return result;
    }

    std::map<uint64_t, std::shared_ptr<IRtcPeerConnection>> slaves_;
    MasterToSlavePeerConnectionRtpPacketRoutingStrategy rtp_{std::make_shared<const disposable::DisposableFactory>()};
};

TEST_F(RoutingStrategyTest, RtpRotatesOverTheSlavesThatCanSend) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, SdpSendRecvType>> slaves;
        Ids expected;
    };
    // The expected ids follow ascending id, not order of addition: 9 is added before 5 in the
    // first case, yet 5 gets the first packet.
    const std::vector<Case> cases = {
        {"two senders", {{9, SdpSendRecvType::kSendRecv}, {5, SdpSendRecvType::kSendRecv}}, {5, 9, 5, 9, 5}},
        {"a receiver between senders",
         {{5, SdpSendRecvType::kSendRecv}, {7, SdpSendRecvType::kRecvOnly}, {9, SdpSendRecvType::kSendOnly}},
         {5, 9, 5, 9}},
        // The one slave that can send gets every packet, not every other one.
        {"a sender and a receiver", {{5, SdpSendRecvType::kSendRecv}, {7, SdpSendRecvType::kRecvOnly}}, {5, 5, 5, 5}},
        {"a receiver and a sender", {{5, SdpSendRecvType::kRecvOnly}, {7, SdpSendRecvType::kSendRecv}}, {7, 7, 7}},
        {"one sender", {{5, SdpSendRecvType::kSendOnly}}, {5, 5, 5}},
        {"one inactive", {{5, SdpSendRecvType::kInactive}}, {0, 0}},
        {"none", {}, {0, 0}},
    };
    for (const auto& c : cases) {
        // A new strategy per case, because the position in the rotation carries over from one
        // packet to the next and would shift the following case's answers.
        MasterToSlavePeerConnectionRtpPacketRoutingStrategy strategy(
            std::make_shared<const disposable::DisposableFactory>());
        for (const auto& slave : c.slaves) {
            EXPECT_TRUE(strategy.TryAddSlavePeerConnection(Slave(slave.first), {slave.second}));
        }
        Ids routed;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Ids ids = strategy.WhereToRouteTo(nullptr);
            routed.push_back(ids.empty() ? 0 : ids.front());
        }
        EXPECT_EQ(routed, c.expected) << c.name;
    }
}

TEST_F(RoutingStrategyTest, RtpDropsAGoneSlaveAndGoesOnFromTheNext) {
    for (uint64_t id : {5u, 7u, 9u}) {
        rtp_.TryAddSlavePeerConnection(Slave(id), {SdpSendRecvType::kSendRecv});
    }
    EXPECT_EQ(Route(2), (Ids{5, 7}));
    // Ids 5 and 7 have been served, so the rotation stands at 7 when that slave goes. It continues
    // with 9, wraps to 5 and returns to 9, rather than starting over at 5.
    slaves_.erase(7);  // the slave that got the last packet
    EXPECT_EQ(Route(3), (Ids{9, 5, 9}));
    slaves_.clear();
    EXPECT_EQ(Route(1), Ids{0});
    // Slave 8 is added before slave 3, so the answer 3, 8 shows that order of addition does not
    // matter here either.
    rtp_.TryAddSlavePeerConnection(Slave(8), {SdpSendRecvType::kSendRecv});
    rtp_.TryAddSlavePeerConnection(Slave(3), {SdpSendRecvType::kSendRecv});
    EXPECT_EQ(Route(2), (Ids{3, 8})) << "the smallest id first once slaves are back";

    // A connection added twice keeps its first direction.
    rtp_.TryAddSlavePeerConnection(slaves_[3], {SdpSendRecvType::kRecvOnly});
    // Had the second addition replaced the direction, 3 would be receive-only and both packets
    // would go to 8.
    EXPECT_EQ(Route(2), (Ids{3, 8}));
}

TEST_F(RoutingStrategyTest, ReportsGoToEveryLiveSlaveInOrderOfAddition) {
    MasterToSlavePeerConnectionSenderReportRoutingStrategy senderReports;
    MasterToSlavePeerConnectionReceiverReportRoutingStrategy receiverReports;
    for (uint64_t id : {9u, 3u, 6u}) {
        auto slave = Slave(id);
        // Receive-only slaves are used on purpose: the RTP strategy would pass them over, but
        // reports go to them all the same.
        senderReports.TryAddSlavePeerConnection(slave, {SdpSendRecvType::kRecvOnly});
        receiverReports.TryAddSlavePeerConnection(slave, {SdpSendRecvType::kRecvOnly});
    }
    // The report strategy neither needs a direction nor looks for duplicates, so slave 9 gets a
    // second entry at the end and is named twice. The receiver report strategy is not given this
    // addition and names 9 once.
    senderReports.TryAddSlavePeerConnection(slaves_[9], {});
    EXPECT_EQ(senderReports.WhereToRouteTo(nullptr), (Ids{9, 3, 6, 9}));
    slaves_.erase(3);
    EXPECT_EQ(senderReports.WhereToRouteTo(nullptr), (Ids{9, 6, 9}));
    EXPECT_EQ(receiverReports.WhereToRouteTo({}), (Ids{9, 6}));
}

TEST_F(RoutingStrategyTest, ManagerHoldsOneStrategyPerPacketType) {
    auto rtp = std::make_shared<MasterToSlavePeerConnectionRtpPacketRoutingStrategy>(
        std::make_shared<const disposable::DisposableFactory>());
    auto senderReports = std::make_shared<MasterToSlavePeerConnectionSenderReportRoutingStrategy>();
    MasterToSlavePeerConnectionPacketRoutingStrategyManager manager(
        {rtp, senderReports, std::make_shared<MasterToSlavePeerConnectionReceiverReportRoutingStrategy>()});
    // One addition through the manager reaches all three strategies, as the three lookups below
    // show by each answering 4.
    EXPECT_TRUE(manager.TryAddSlavePeerConnection(Slave(4), {SdpSendRecvType::kSendRecv}));
    EXPECT_EQ(manager.GetRoutingStrategy<std::shared_ptr<pipeline::Payload>>()->WhereToRouteTo(nullptr), Ids{4});
    EXPECT_EQ(
        manager.GetRoutingStrategy<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>()->WhereToRouteTo(
            nullptr),
        Ids{4});
    EXPECT_EQ(manager.GetRoutingStrategy<protocol::rtcp::ReceiverReport>()->WhereToRouteTo({}), Ids{4});
    EXPECT_THROW(manager.GetTypeId(), system::TavrinException);

    MasterToSlavePeerConnectionPacketRoutingStrategyManager empty({});
    // With no strategy to take the slave, the addition reports false. A lookup then has two forms:
    // TryGetRoutingStrategy returns null for an absent type, GetRoutingStrategy throws.
    EXPECT_FALSE(empty.TryAddSlavePeerConnection(Slave(5), {}));
    EXPECT_EQ(empty.TryGetRoutingStrategy<protocol::rtcp::ReceiverReport>(), nullptr);
    EXPECT_THROW(empty.GetRoutingStrategy<protocol::rtcp::ReceiverReport>(), system::TavrinException);
    // The same strategy twice means two for one packet type, which the constructor refuses because
    // a lookup by type must have a single answer.
    EXPECT_THROW(MasterToSlavePeerConnectionPacketRoutingStrategyManager({rtp, rtp}), system::TavrinException);
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
