// Master/slave groups between two instances of our stack on 127.0.0.1: umbrella connections whose
// descriptions carry "x-master-slave" share one master per instance, its media carried in the
// application tracks of their slave connections.
#include "../Master/ApplicationTrackTestDoubles.h"
#include "LoopbackConnectionFixture.h"
#include "PlainUdpSocket.h"
#include "ReceivedRtp.h"
#include "SdesConnectionPair.h"

#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Rtcp/IRtcpMessageGeneratorFactory.h"
#include "Protocol/Rtcp/IRtcpMessageToPipelinePayloadConverter.h"
#include "Protocol/Rtcp/ISenderReportResponderFactory.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtp/RtpForwardingPipelineFactory.h"
#include "Protocol/Rtp/StreamStartingMessageHandlersFactory.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/TsharkFields.h"
#include "Webrtc/Master/ApplicationTrackDecodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackEncodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadDecoderFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadEncoderFactory.h"
#include "Webrtc/Master/RtcpMessageGeneratorFactoryAdapter.h"
#include "Webrtc/Master/RtcpMessageToPipelinePayloadConverterAdapter.h"
#include "Webrtc/Master/RtpForwardingPipelineFactoryAdapter.h"
#include "Webrtc/Master/SenderReportResponderFactoryAdapter.h"
#include "Webrtc/Master/StreamStartingMessageHandlerFactoriesAdapter.h"
#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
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
// Carrying media, the application tracks' handlers and the router's RTCP collaborators are the real
// ones; otherwise they are doubles that take what they are given and hand nothing on.
struct Instance {
    explicit Instance(bool carriesMedia = false) : carriesMedia(carriesMedia) {}

    MediaStreamBuilderFactory::MasterSlaveCollaborators Wire(const LoopbackConnectionFixture& fixture) {
        const auto& t = fixture.threading;
        masters = std::make_shared<master::MasterPeerConnectionManager>(t.futureFactory);
        const auto adapters = std::make_shared<const StreamAdapterFactory>();
        std::shared_ptr<const master::IRtpForwardingPipelineFactory> forwarding =
            std::make_shared<NoForwardingPipelines>();
        std::shared_ptr<const master::IRtcpMessageGeneratorFactory> generators = std::make_shared<Generators>();
        std::shared_ptr<const master::ISenderReportResponderFactory> responders = std::make_shared<Responders>();
        std::shared_ptr<const master::IRtcpMessageToPipelinePayloadConverter> converter =
            std::make_shared<master::doubles::FakeRtcpConverter>();
        std::shared_ptr<const master::IStreamStartingRtpMessageHandlerFactory> rtpHandlers =
            std::make_shared<master::doubles::FakeRtpMessageHandlerFactory>();
        std::shared_ptr<const master::IStreamStartingRtcpMessageHandlerFactory> rtcpHandlers =
            std::make_shared<master::doubles::FakeRtcpMessageHandlerFactory>();
        if (carriesMedia) {
            forwarding = std::make_shared<master::RtpForwardingPipelineFactoryAdapter>(
                protocol::rtp::RtpForwardingPipelineFactory::Create({fixture.bufferFactory, fixture.logger}));
            generators = std::make_shared<master::RtcpMessageGeneratorFactoryAdapter>(
                protocol::rtcp::IRtcpMessageGeneratorFactory::Create(
                    {fixture.bufferFactory, fixture.clock, fixture.logger}));
            responders = std::make_shared<master::SenderReportResponderFactoryAdapter>(
                protocol::rtcp::ISenderReportResponderFactory::Create(
                    {fixture.bufferFactory, fixture.clock,
                     std::make_shared<protocol::rtcp::ISenderReportResponderFactory::RtpStatistics>(),
                     std::make_shared<protocol::rtcp::ISenderReportResponderFactory::RtcpStatistics>(),
                     fixture.logger}));
            converter = std::make_shared<master::RtcpMessageToPipelinePayloadConverterAdapter>(
                protocol::rtcp::IRtcpMessageToPipelinePayloadConverter::Create({fixture.bufferFactory, fixture.clock}));
            const auto handlers = std::make_shared<master::StreamStartingMessageHandlerFactoriesAdapter>(
                protocol::rtp::StreamStartingMessageHandlersFactory::Create(
                    {fixture.bufferFactory, fixture.clock, t.disposableFactory, fixture.pointFactory,
                     std::make_shared<protocol::rtp::IDtlsContextRetrieverFactory>(
                         std::make_shared<tavrin::crypto::Base64Codec>(fixture.bufferFactory)),
                     std::make_shared<
                         protocol::rtp::StreamStartingMessageHandlersFactory::RtpOriginStatisticsManager>(),
                     std::make_shared<
                         protocol::rtp::StreamStartingMessageHandlersFactory::RtcpOriginStatisticsManager>(),
                     fixture.logger}),
                fixture.timeSeries);
            rtpHandlers = handlers;
            rtcpHandlers = handlers;
        }
        MediaStreamBuilderFactory::MasterSlaveCollaborators c;
        c.packetRouterFactory = std::make_shared<master::MasterToSlavePeerConnectionPacketRouterFactory>(
            forwarding, generators, responders,
            std::make_shared<master::ApplicationTrackPayloadDecoderFactory>(
                master::ApplicationTrackPayloadDecoderFactory{t.eventHandlerFactory, t.disposableFactory}),
            std::make_shared<master::ApplicationTrackPayloadEncoderFactory>(
                master::ApplicationTrackPayloadEncoderFactory{converter}),
            std::make_shared<master::ApplicationTrackDecodingAdapterFactory>(
                master::ApplicationTrackDecodingAdapterFactory{t.eventHandlerFactory, t.disposableFactory}),
            std::make_shared<master::ApplicationTrackEncodingAdapterFactory>(
                master::ApplicationTrackEncodingAdapterFactory{adapters, fixture.clock}),
            std::make_shared<master::WebrtcApplicationTrackMessageHandlerFactory>(
                rtpHandlers, rtcpHandlers, adapters, t.dispatcherFactory,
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
    }

    std::shared_ptr<master::MasterPeerConnection> MasterOf(const LoopbackPeer& umbrella) const {
        std::shared_ptr<master::MasterPeerConnection> master;
        masters->TryGetMasterPeerConnectionByUmbrellaPeerConnection(umbrella.connection->GetPeerConnectionId(),
                                                                    &master);
        return master;
    }

    const bool carriesMedia;
    std::shared_ptr<master::MasterPeerConnectionManager> masters;
    LoopbackConnectionFixture f{[this](const LoopbackConnectionFixture& fixture) { return Wire(fixture); }};
};

class MasterSlaveGroupTest : public ::testing::Test {
protected:
    using Rewrite = std::function<std::string(std::string)>;

    explicit MasterSlaveGroupTest(bool carriesMedia = false) : a(carriesMedia), b(carriesMedia) {}

    // The description a group member sends: the attribute naming the group's umbrella connection
    // and every media section in one direction.
    std::shared_ptr<RtcSessionDescription> InGroup(const Instance& instance,
                                                   const std::shared_ptr<RtcSessionDescription>& description,
                                                   uint64_t umbrellaId, const std::string& direction) const {
        auto text = instance.f.sdp.Write(*description->sdp).value_or("");
        const auto timing = text.find("t=0 0\n");
        EXPECT_NE(timing, std::string::npos) << text;
        text.insert(timing + 6, "a=x-master-slave:" + std::to_string(umbrellaId) + " " +
                                    std::to_string(kPublishingSsrc) + " " + std::to_string(kSubscribingSsrc) + "\n");
        for (const char* other : {"a=sendrecv\n", "a=sendonly\n", "a=recvonly\n", "a=inactive\n"}) {
            for (auto at = text.find(other); at != std::string::npos; at = text.find(other, at)) {
                text.replace(at, std::string(other).size(), "a=" + direction + "\n");
                at += direction.size() + 3;
            }
        }
        return Read(instance, text, description->type);
    }

    static std::shared_ptr<RtcSessionDescription> Read(const Instance& instance, const std::string& text,
                                                       const boost::optional<RtcSdpType>& type) {
        auto read = std::make_shared<RtcSessionDescription>();
        read->type = type;
        read->sdp = instance.f.sdp.Read(text);
        EXPECT_NE(read->sdp, nullptr) << text;
        return read;
    }

    static std::string Same(std::string text) { return text; }

    // A publishing umbrella connection of side A offers to a subscribing one of side B; each names
    // the umbrella connection of its own side's group, and reads the other's description rewritten.
    // Returns the offer as the publisher set it.
    std::string Join(LoopbackPeer& publisher, uint64_t publisherGroup, LoopbackPeer& subscriber,
                     uint64_t subscriberGroup, const Rewrite& offerSeen = Same, const Rewrite& answerSeen = Same) {
        std::string error;
        const auto created = publisher.CreateOffer(&error);
        EXPECT_NE(created, nullptr) << error;
        if (created == nullptr) {
            return "";
        }
        const auto offer = InGroup(a, created, publisherGroup, "sendonly");
        EXPECT_TRUE(publisher.SetLocalDescription(offer, &error)) << error;
        const auto offerText = a.f.sdp.Write(*offer->sdp).value_or("");
        EXPECT_TRUE(subscriber.SetRemoteDescription(Read(b, offerSeen(offerText), offer->type), &error)) << error;
        const auto answered = subscriber.CreateAnswer(&error);
        EXPECT_NE(answered, nullptr) << error;
        if (answered == nullptr) {
            return "";
        }
        const auto answer = InGroup(b, answered, subscriberGroup, "recvonly");
        EXPECT_TRUE(subscriber.SetLocalDescription(answer, &error)) << error;
        const auto answerText = b.f.sdp.Write(*answer->sdp).value_or("");
        EXPECT_TRUE(publisher.SetRemoteDescription(Read(a, answerSeen(answerText), answer->type), &error)) << error;
        return offerText;
    }

    // Two umbrella connections on each side, each publisher with a local stream of its own; each side's
    // group is named by its first connection.
    struct Umbrellas {
        std::unique_ptr<LoopbackPeer> publisher1, publisher2, subscriber1, subscriber2;
        LoopbackConnectionFixture::LocalMedia media1, media2;
        IRtcPeerConnection::RtcPeerConnectionIdType groupA{}, groupB{};
    };

    void CreateUmbrellas(Umbrellas* umbrellas) {
        umbrellas->publisher1 = a.f.CreatePeer("publisher 1", DtlsTestIdentities::First());
        umbrellas->publisher2 = a.f.CreatePeer("publisher 2", DtlsTestIdentities::First());
        umbrellas->subscriber1 = b.f.CreatePeer("subscriber 1", DtlsTestIdentities::Second());
        umbrellas->subscriber2 = b.f.CreatePeer("subscriber 2", DtlsTestIdentities::Second());
        for (const auto* peer : {umbrellas->publisher1.get(), umbrellas->publisher2.get(), umbrellas->subscriber1.get(),
                                 umbrellas->subscriber2.get()}) {
            ASSERT_TRUE(peer->Built()) << peer->Name();
        }
        umbrellas->media1 = a.f.LocalStream(kAudioSsrc, kVideoSsrc);
        umbrellas->media2 = a.f.LocalStream(kAudioSsrc, kVideoSsrc);
        umbrellas->publisher1->connection->AddStream(umbrellas->media1.stream);
        umbrellas->publisher2->connection->AddStream(umbrellas->media2.stream);
        umbrellas->groupA = umbrellas->publisher1->connection->GetPeerConnectionId();
        umbrellas->groupB = umbrellas->subscriber1->connection->GetPeerConnectionId();
    }

    static constexpr uint32_t kPublishingSsrc = 5555;
    static constexpr uint32_t kSubscribingSsrc = 6666;

    Instance a;
    Instance b;
};

// Two umbrella connections on each side share their side's one master; the first of them closing
// first takes the master apart, and the second still cleans up promptly.
TEST_F(MasterSlaveGroupTest, TwoUmbrellaConnectionsShareOneMasterAndTheFirstClosesFirst) {
    Umbrellas umbrellas;
    ASSERT_NO_FATAL_FAILURE(CreateUmbrellas(&umbrellas));
    const auto& [publisher1, publisher2, subscriber1, subscriber2, media1, media2, groupA, groupB] = umbrellas;

    Join(*publisher1, groupA, *subscriber1, groupB);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(publisher1->WaitForReadyToReceiveRtp() && subscriber1->WaitForReadyToReceiveRtp());
    const auto masterA = a.MasterOf(*publisher1);
    const auto masterB = b.MasterOf(*subscriber1);
    ASSERT_NE(masterA, nullptr);
    ASSERT_NE(masterB, nullptr);

    Join(*publisher2, groupA, *subscriber2, groupB);
    ASSERT_FALSE(HasFailure());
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

class MasterSlaveGroupMediaTest : public MasterSlaveGroupTest {
protected:
    MasterSlaveGroupMediaTest() : MasterSlaveGroupTest(true) {}

    static constexpr uint8_t kAudioPayloadType = 111;
    static constexpr uint8_t kApplicationPayloadType = 120;

    // Audio RTP on the origin from the given sequence number, 20 ms apart, with a sender report after
    // every tenth packet whose NTP seconds are 3900000000 plus the packet's index.
    static void Publish(const std::shared_ptr<IStreamOrigin>& origin, uint16_t first, uint16_t count) {
        for (uint16_t index = first; index < first + count; ++index) {
            origin->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
                kAudioSsrc, kAudioPayloadType, index, 960u * index, std::vector<uint8_t>(40, 0x5a)));
            if (index % 10 == 9) {
                protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
                report.senderSsrc.ssrcIdentifier = kAudioSsrc;
                report.senderInfo.ntpTimestamp = (uint64_t{kNtpSeconds} + index) << 32;
                report.senderInfo.rtpTimestamp = 960u * index;
                origin->PublishSenderReport(
                    std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report)));
            }
            std::this_thread::sleep_for(20ms);
        }
    }

    static constexpr uint32_t kNtpSeconds = 3900000000u;

    // The application-track messages among what one side sent, SRTP opened under the given key, each
    // in a session of its own: a sender-report message is numbered by its generator, and its number
    // may repeat one of the track's RTP messages.
    static std::vector<std::vector<uint8_t>> OpenedMessages(const RecordingUdpRelay& relay,
                                                            const std::vector<uint8_t>& key) {
        std::vector<std::vector<uint8_t>> opened;
        for (auto datagram : relay.FromFirst()) {
            if (IsRtpOrRtcp(datagram) && !IsRtcp(datagram) && (datagram[1] & 0x7f) == kApplicationPayloadType) {
                protocol::test::LibsrtpSession session(false, key, protocol::test::LibsrtpSession::Direction::Inbound,
                                                       kPublishingSsrc);
                EXPECT_EQ(session.Unprotect(&datagram), srtp_err_status_ok);
                opened.push_back(datagram);
            }
        }
        return opened;
    }

    // The carried packet's bytes.
    static std::vector<uint8_t> Carried(const std::vector<uint8_t>& message) {
        return std::vector<uint8_t>(message.begin() + 12, message.end());
    }
};

// A group of one master and two slaves on each side: the master's RTP travels whole in the slaves'
// application tracks, one slave per packet in turn, and comes out of the far side's master stream.
// Once one slave is dropped (its umbrella connection closed) the other carries every packet. On the
// wire each message is SRTP of the application track, read by tshark as sound RTP.
TEST_F(MasterSlaveGroupMediaTest, MasterMediaTravelsInTheSlavesTracksAndOutlivesADroppedSlave) {
    Umbrellas umbrellas;
    ASSERT_NO_FATAL_FAILURE(CreateUmbrellas(&umbrellas));
    const auto& [publisher1, publisher2, subscriber1, subscriber2, media1, media2, groupA, groupB] = umbrellas;
    const auto port = [](const LoopbackPeer& peer) { return peer.connection->GetSocketId().GetPort().GetValue(); };
    RecordingUdpRelay relay1(port(*publisher1), port(*subscriber1));
    RecordingUdpRelay relay2(port(*publisher2), port(*subscriber2));

    const auto offer1 =
        Join(*publisher1, groupA, *subscriber1, groupB, MovedTo(port(*publisher1), relay1.FacingSecond()),
             MovedTo(port(*subscriber1), relay1.FacingFirst()));
    ASSERT_FALSE(HasFailure());
    const auto offer2 =
        Join(*publisher2, groupA, *subscriber2, groupB, MovedTo(port(*publisher2), relay2.FacingSecond()),
             MovedTo(port(*subscriber2), relay2.FacingFirst()));
    ASSERT_FALSE(HasFailure());
    for (auto* peer : {publisher1.get(), publisher2.get(), subscriber1.get(), subscriber2.get()}) {
        ASSERT_TRUE(peer->WaitForReadyToReceiveRtp()) << peer->Name();
    }
    for (auto* peer : {publisher1.get(), publisher2.get()}) {
        EXPECT_TRUE(peer->WaitForReadyToSendRtp()) << peer->Name();
    }

    const auto streams = subscriber1->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    const auto tracks = streams.front()->GetAudioTracks();
    ASSERT_EQ(tracks.size(), 1u);
    ReceivedRtp received(tracks.front()->GetIStream());
    struct Reports {
        std::mutex mutex;
        std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> received;
    };
    const auto reports = std::make_shared<Reports>();
    const auto senderReports = tracks.front()->GetIStream()->RegisterSenderReportHandler(
        [reports](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            std::lock_guard<std::mutex> lock(reports->mutex);
            reports->received.push_back(report);
            return true;
        });
    constexpr uint16_t kHalf = 30;
    // The far side's two slaves each count the master's sender reports of one SSRC into the same
    // time-series names; the second is refused its series with a debug assertion, and only that.
    const tavrin::test::ExpectedDebugAssertions sharedSeries;
    Publish(media1.origins.front(), 0, kHalf);
    EXPECT_TRUE(received.WaitForCount(kHalf)) << received.SequenceNumbers().size() << " received";
    const auto applicationMessages = [](const RecordingUdpRelay& relay) {
        const auto datagrams = relay.FromFirst();
        return std::count_if(datagrams.begin(), datagrams.end(), [](const std::vector<uint8_t>& datagram) {
            return IsRtpOrRtcp(datagram) && !IsRtcp(datagram) && (datagram[1] & 0x7f) == kApplicationPayloadType;
        });
    };
    publisher2->connection->Close();
    const auto cleaned = publisher2->connection->Cleanup();
    ASSERT_NE(cleaned, nullptr);
    EXPECT_EQ(cleaned->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
    // The last sender report of the first half may still have been on its way through slave 2.
    std::this_thread::sleep_for(200ms);
    const auto carriedBySlave2 = applicationMessages(relay2);
    Publish(media1.origins.front(), kHalf, kHalf);
    EXPECT_TRUE(received.WaitForCount(2 * kHalf)) << received.SequenceNumbers().size() << " received";
    std::vector<uint16_t> expected(2 * kHalf);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(received.RtpSequenceNumbers(), expected);
    EXPECT_EQ(applicationMessages(relay2), carriedBySlave2) << "nothing more through the dropped slave";

    // The master's sender reports come out of the far side's master stream, naming the audio SSRC with
    // their time stamps. Those whose message number repeats that of an RTP message of the same track
    // are refused there as replays, so not every one arrives.
    std::set<uint32_t> expectedReports;
    for (uint32_t index = 9; index < 2 * kHalf; index += 10) {
        expectedReports.insert(kNtpSeconds + index);
    }
    const auto reported = [&reports] {
        std::lock_guard<std::mutex> lock(reports->mutex);
        std::set<uint32_t> seconds;
        for (const auto& report : reports->received) {
            seconds.insert(static_cast<uint32_t>(report->GetSenderInfo().ntpTimestamp >> 32));
        }
        return seconds;
    };
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return !reported().empty(); }, 5s));
    {
        std::lock_guard<std::mutex> lock(reports->mutex);
        for (const auto& report : reports->received) {
            const auto seconds = static_cast<uint32_t>(report->GetSenderInfo().ntpTimestamp >> 32);
            EXPECT_EQ(expectedReports.count(seconds), 1u) << seconds;
            const auto index = seconds - kNtpSeconds;
            EXPECT_EQ(report->GetSenderSsrc().ssrcIdentifier, kAudioSsrc);
            EXPECT_EQ(report->GetSenderInfo().rtpTimestamp, 960u * index);
        }
    }
    EXPECT_EQ(sharedSeries.Count(), sharedSeries.CountContaining("Unable to add time series with key"));

    // Each slave's messages, opened under the key of its umbrella's offer, carry the master's packet
    // whole under the outer header of the slave's track.
    std::map<uint16_t, int> carriers;
    std::map<int, std::set<uint32_t>> reportsCarried;
    std::vector<std::vector<uint8_t>> all;
    int slave = 0;
    for (const auto& [relay, offer] : {std::pair<const RecordingUdpRelay*, const std::string*>{&relay1, &offer1},
                                       std::pair<const RecordingUdpRelay*, const std::string*>{&relay2, &offer2}}) {
        ++slave;
        SCOPED_TRACE("slave " + std::to_string(slave));
        const auto key = FirstSectionKey(*offer);
        ASSERT_EQ(key.size(), 30u);
        const auto messages = OpenedMessages(*relay, key);
        ASSERT_FALSE(messages.empty());
        for (const auto& message : messages) {
            EXPECT_EQ(Word(message, 8), kPublishingSsrc);
            const auto carried = Carried(message);
            ASSERT_TRUE(IsRtpOrRtcp(carried));
            if (IsRtcp(carried)) {
                // A sender report and the CNAME of its SSRC, the compound's packets and nothing behind them.
                ASSERT_GE(carried.size(), 28u);
                EXPECT_EQ(carried[1], 200);
                EXPECT_EQ(Word(carried, 4), kAudioSsrc);
                std::vector<uint8_t> types;
                size_t offset = 0;
                while (offset + 4 <= carried.size()) {
                    types.push_back(carried[offset + 1]);
                    offset += 4u * ((carried[offset + 2] << 8 | carried[offset + 3]) + 1u);
                }
                EXPECT_EQ(offset, carried.size());
                EXPECT_EQ(types, (std::vector<uint8_t>{200, 202}));
                const uint32_t seconds = Word(carried, 8);
                EXPECT_EQ(Word(carried, 16), 960u * (seconds - kNtpSeconds));
                reportsCarried[slave].insert(seconds);
                continue;
            }
            ASSERT_GE(carried.size(), 12u + 40u);
            EXPECT_EQ(carried[1] & 0x7f, kAudioPayloadType);
            EXPECT_EQ(Word(carried, 8), kAudioSsrc);
            EXPECT_EQ(std::vector<uint8_t>(carried.end() - 40, carried.end()), std::vector<uint8_t>(40, 0x5a));
            const uint16_t sequence = static_cast<uint16_t>(carried[2] << 8 | carried[3]);
            EXPECT_EQ(message[2] << 8 | message[3], sequence) << "the outer sequence number is the carried one";
            carriers[sequence] += slave;
        }
        all.insert(all.end(), messages.begin(), messages.end());
    }
    // Before the drop the slaves took turns; after it the first took every packet.
    for (uint16_t sequence = 1; sequence < kHalf; ++sequence) {
        EXPECT_NE(carriers[sequence], carriers[sequence - 1]) << sequence;
    }
    for (uint16_t sequence = kHalf; sequence < 2 * kHalf; ++sequence) {
        EXPECT_EQ(carriers[sequence], 1) << sequence;
    }
    // Every sender report went to every live slave: all of them through the first, those of the first
    // half (the last perhaps after the drop) through the second.
    EXPECT_EQ(reportsCarried[1], expectedReports);
    EXPECT_TRUE(reportsCarried[2].count(kNtpSeconds + 9) == 1 && reportsCarried[2].count(kNtpSeconds + 19) == 1);
    for (const uint32_t seconds : reportsCarried[2]) {
        EXPECT_LT(seconds, kNtpSeconds + kHalf);
    }

    const auto tshark = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (tshark.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto dissected = protocol::test::DissectFields(all, 5004, {"udp.port==5004,rtp"},
                                                         {"rtp.version", "rtp.p_type", "rtp.ssrc", "_ws.malformed"});
    ASSERT_EQ(dissected.exitCode, 0) << dissected.errors;
    ASSERT_EQ(dissected.lines.size(), all.size());
    for (const auto& line : dissected.lines) {
        SCOPED_TRACE(line);
        const auto fields = protocol::test::SplitFields(line);
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[0], "2");
        EXPECT_EQ(fields[1], std::to_string(kApplicationPayloadType));
        EXPECT_EQ(fields[2], "0x000015b3");
        EXPECT_EQ(fields[3], "");
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
