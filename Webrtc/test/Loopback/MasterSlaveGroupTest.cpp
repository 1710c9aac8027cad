// Master/slave groups between two instances of our stack on 127.0.0.1: umbrella connections whose
// descriptions carry "x-master-slave" share one master per instance, its media carried in the
// application tracks of their slave connections.
#include "../Master/ApplicationTrackTestDoubles.h"
#include "LoopbackConnectionFixture.h"

#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "Webrtc/Master/ApplicationTrackDecodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackEncodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadDecoderFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadEncoderFactory.h"
#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::dtls::test::DtlsTestIdentities;

constexpr uint32_t kAudioSsrc = 1111;
constexpr uint32_t kVideoSsrc = 2222;

// Stages of the router that these tests do not drive: slave-to-slave forwarding and RTCP replies.
class NoForwardingPipelines : public master::IRtpForwardingPipelineFactory {
public:
    std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>&) const override {
        return nullptr;
    }
};

class Generators : public master::IRtcpMessageGeneratorFactory {
public:
    std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<master::doubles::FakeRtcpMessageGenerator>();
    }
};

class Responders : public master::ISenderReportResponderFactory {
public:
    std::shared_ptr<protocol::rtcp::ISenderReportResponder> CreateSenderReportResponder(
        const protocol::rtcp::parsing::RtcpSenderSsrc&,
        const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<master::doubles::FakeSenderReportResponder>();
    }
};

// One instance of our stack whose builders make master/slave groups, with the registry of its masters.
struct Instance {
    std::shared_ptr<master::MasterPeerConnectionManager> masters;
    LoopbackConnectionFixture f{[this](const LoopbackConnectionFixture& fixture) {
        const auto& t = fixture.threading;
        masters = std::make_shared<master::MasterPeerConnectionManager>(t.futureFactory);
        const auto adapters = std::make_shared<const StreamAdapterFactory>();
        MediaStreamBuilderFactory::MasterSlaveCollaborators c;
        c.packetRouterFactory = std::make_shared<master::MasterToSlavePeerConnectionPacketRouterFactory>(
            std::make_shared<NoForwardingPipelines>(), std::make_shared<Generators>(), std::make_shared<Responders>(),
            std::make_shared<master::ApplicationTrackPayloadDecoderFactory>(
                master::ApplicationTrackPayloadDecoderFactory{t.eventHandlerFactory, t.disposableFactory}),
            std::make_shared<master::ApplicationTrackPayloadEncoderFactory>(
                master::ApplicationTrackPayloadEncoderFactory{std::make_shared<master::doubles::FakeRtcpConverter>()}),
            std::make_shared<master::ApplicationTrackDecodingAdapterFactory>(
                master::ApplicationTrackDecodingAdapterFactory{t.eventHandlerFactory, t.disposableFactory}),
            std::make_shared<master::ApplicationTrackEncodingAdapterFactory>(
                master::ApplicationTrackEncodingAdapterFactory{adapters, fixture.clock}),
            std::make_shared<master::WebrtcApplicationTrackMessageHandlerFactory>(
                std::make_shared<master::doubles::FakeRtpMessageHandlerFactory>(),
                std::make_shared<master::doubles::FakeRtcpMessageHandlerFactory>(), adapters, t.dispatcherFactory,
                std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(t.disposableFactory,
                                                                                    t.dispatcherFactory),
                t.disposableFactory),
            fixture.sdpObjects.sdpBuilderFactory, fixture.sdpObjects.mediaBuilderFactory, t.disposableFactory,
            fixture.clock);
        c.sdpGenerator = std::make_shared<master::MasterSlaveSdpGenerator>(
            fixture.sdpObjects.sdpBuilderFactory, fixture.sdpObjects.mediaBuilderFactory,
            fixture.sdpObjects.lineFactory, fixture.sdpObjects.attributeValueFactory,
            std::make_shared<protocol::sdp::SsrcGenerator>(), fixture.uuids,
            std::make_shared<random::AlphaNumericRandomStringGenerator>(), fixture.logger);
        c.sdpVerifier = std::make_shared<master::SdpMasterSlaveVerifier>(fixture.logger);
        c.masterPeerConnectionFactory =
            std::make_shared<master::MasterPeerConnectionFactory>(t.futureFactory, t.disposableFactory);
        c.masterPeerConnectionManager = masters;
        c.ssrcGenerator = std::make_shared<protocol::sdp::SsrcGenerator>();
        return c;
    }};

    std::shared_ptr<master::MasterPeerConnection> MasterOf(const LoopbackPeer& umbrella) const {
        std::shared_ptr<master::MasterPeerConnection> master;
        masters->TryGetMasterPeerConnectionByUmbrellaPeerConnection(umbrella.connection->GetPeerConnectionId(),
                                                                    &master);
        return master;
    }
};

class MasterSlaveGroupTest : public ::testing::Test {
protected:
    // The description a group member sends: the attribute naming the group's umbrella connection
    // and every media section in one direction.
    std::shared_ptr<RtcSessionDescription> InGroup(const Instance& instance,
                                                   const std::shared_ptr<RtcSessionDescription>& description,
                                                   uint64_t umbrellaId, const std::string& direction) const {
        auto text = instance.f.sdp.Write(*description->sdp).value_or("");
        const auto timing = text.find("t=0 0\n");
        EXPECT_NE(timing, std::string::npos) << text;
        text.insert(timing + 6, "a=x-master-slave:" + std::to_string(umbrellaId) + " 5555 6666\n");
        for (const char* other : {"a=sendrecv\n", "a=sendonly\n", "a=recvonly\n", "a=inactive\n"}) {
            for (auto at = text.find(other); at != std::string::npos; at = text.find(other, at)) {
                text.replace(at, std::string(other).size(), "a=" + direction + "\n");
                at += direction.size() + 3;
            }
        }
        auto changed = std::make_shared<RtcSessionDescription>();
        changed->type = description->type;
        changed->sdp = instance.f.sdp.Read(text);
        EXPECT_NE(changed->sdp, nullptr) << text;
        return changed;
    }

    // A publishing umbrella connection of side A offers to a subscribing one of side B; each names
    // the umbrella connection of its own side's group.
    void Join(LoopbackPeer& publisher, uint64_t publisherGroup, LoopbackPeer& subscriber, uint64_t subscriberGroup) {
        std::string error;
        const auto created = publisher.CreateOffer(&error);
        ASSERT_NE(created, nullptr) << error;
        const auto offer = InGroup(a, created, publisherGroup, "sendonly");
        ASSERT_TRUE(publisher.SetLocalDescription(offer, &error)) << error;
        ASSERT_TRUE(subscriber.SetRemoteDescription(offer, &error)) << error;
        const auto answered = subscriber.CreateAnswer(&error);
        ASSERT_NE(answered, nullptr) << error;
        const auto answer = InGroup(b, answered, subscriberGroup, "recvonly");
        ASSERT_TRUE(subscriber.SetLocalDescription(answer, &error)) << error;
        ASSERT_TRUE(publisher.SetRemoteDescription(answer, &error)) << error;
    }

    Instance a;
    Instance b;
};

// Two umbrella connections on each side share their side's one master; the first of them closing
// first takes the master apart, and the second still cleans up promptly.
TEST_F(MasterSlaveGroupTest, TwoUmbrellaConnectionsShareOneMasterAndTheFirstClosesFirst) {
    const auto publisher1 = a.f.CreatePeer("publisher 1", DtlsTestIdentities::First());
    const auto publisher2 = a.f.CreatePeer("publisher 2", DtlsTestIdentities::First());
    const auto subscriber1 = b.f.CreatePeer("subscriber 1", DtlsTestIdentities::Second());
    const auto subscriber2 = b.f.CreatePeer("subscriber 2", DtlsTestIdentities::Second());
    for (const auto* peer : {publisher1.get(), publisher2.get(), subscriber1.get(), subscriber2.get()}) {
        ASSERT_TRUE(peer->Built()) << peer->Name();
    }
    const auto media1 = a.f.LocalStream(kAudioSsrc, kVideoSsrc);
    const auto media2 = a.f.LocalStream(kAudioSsrc, kVideoSsrc);
    publisher1->connection->AddStream(media1.stream);
    publisher2->connection->AddStream(media2.stream);
    const auto groupA = publisher1->connection->GetPeerConnectionId();
    const auto groupB = subscriber1->connection->GetPeerConnectionId();

    ASSERT_NO_FATAL_FAILURE(Join(*publisher1, groupA, *subscriber1, groupB));
    ASSERT_TRUE(publisher1->WaitForReadyToReceiveRtp() && subscriber1->WaitForReadyToReceiveRtp());
    const auto masterA = a.MasterOf(*publisher1);
    const auto masterB = b.MasterOf(*subscriber1);
    ASSERT_NE(masterA, nullptr);
    ASSERT_NE(masterB, nullptr);

    ASSERT_NO_FATAL_FAILURE(Join(*publisher2, groupA, *subscriber2, groupB));
    ASSERT_TRUE(publisher2->WaitForReadyToReceiveRtp() && subscriber2->WaitForReadyToReceiveRtp());
    EXPECT_EQ(a.MasterOf(*publisher2), nullptr) << "a joining connection makes no master of its own";
    EXPECT_EQ(b.MasterOf(*subscriber2), nullptr);

    for (auto* peer : {publisher1.get(), subscriber1.get(), publisher2.get(), subscriber2.get()}) {
        SCOPED_TRACE(peer->Name());
        peer->connection->Close();
        const auto cleaned = peer->connection->Cleanup();
        ASSERT_NE(cleaned, nullptr);
        EXPECT_EQ(cleaned->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    }
    EXPECT_EQ(a.MasterOf(*publisher1), nullptr);
    EXPECT_EQ(b.MasterOf(*subscriber1), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
