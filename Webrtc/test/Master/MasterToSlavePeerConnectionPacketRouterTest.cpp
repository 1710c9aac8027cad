// The router between one master and its slaves in one process: real streams, the router's own
// dispatcher thread, connections as gmock doubles, the stream-starting handlers as the doubles of
// ApplicationTrackTestDoubles.h, and each slave's send path writing application-track messages.
#include "ApplicationTrackTestDoubles.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Master/ApplicationTrackMessage.h"
#include "Master/MasterToSlavePeerConnectionPacketRouter.h"
#include "Master/MasterToSlavePeerConnectionReceiverReportRoutingStrategy.h"
#include "Master/MasterToSlavePeerConnectionRtpPacketRoutingStrategy.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "Webrtc/Master/MasterToSlavePeerConnectionPacketRouterFactory.h"
#include "Webrtc/RtcSessionDescription.h"
#include "WebrtcTest/MockRtcPeerConnection.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/uuid/random_generator.hpp>

#include <future>
#include <map>
#include <mutex>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using doubles::Bytes;
using protocol::sdp::SdpSendRecvType;
using ::testing::NiceMock;
using ::testing::Return;

constexpr uint64_t kMasterId = 1;

std::string MasterToSlavePeerConnectionPacketRouterSection(const std::string& media, const std::string& direction,
                                                           uint32_t ssrc) {
    std::string text = media == "audio" ? "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\n"
                                        : "m=video 9 RTP/AVPF 96\na=rtpmap:96 VP8/90000\n";
    text += "a=" + direction + "\n";
    if (ssrc != 0) {
        text += "a=ssrc:" + std::to_string(ssrc) + " cname:master\n";
    }
    return text;
}

std::string ApplicationSection(uint32_t ssrc) {
    return "m=application 1 UDP/TLS/RTP/SAVPF 120\na=rtpmap:120 tavrin-data/90000\na=sendrecv\na=ssrc:" +
           std::to_string(ssrc) + " cname:slave\n";
}

class ForwardingPipeline : public IRtpForwardingPipelineFactory::Pipeline {
public:
    explicit ForwardingPipeline(std::shared_ptr<protocol::rtp::IRtpMessageSource> encoder)
        : encoder_(std::move(encoder)) {}
    void ApplyFilters(const std::shared_ptr<pipeline::Payload>& payload) override {
        encoder_->PublishRtpMessage(payload);
    }

private:
    std::shared_ptr<protocol::rtp::IRtpMessageSource> encoder_;
};

class ForwardingPipelineFactory : public IRtpForwardingPipelineFactory {
public:
    std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& encoder) const override {
        return std::make_shared<ForwardingPipeline>(encoder);
    }
};

class GeneratorFactory : public IRtcpMessageGeneratorFactory {
public:
    std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<doubles::FakeRtcpMessageGenerator>();
    }
};

class ResponderFactory : public ISenderReportResponderFactory {
public:
    std::shared_ptr<protocol::rtcp::ISenderReportResponder> CreateSenderReportResponder(
        const protocol::rtcp::parsing::RtcpSenderSsrc&,
        const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<doubles::FakeSenderReportResponder>();
    }
};

class MasterToSlavePeerConnectionPacketRouterTest : public ::testing::Test {
protected:
    struct Slave {
        std::shared_ptr<NiceMock<webrtc::test::MockRtcPeerConnection>> connection;
        std::shared_ptr<IStreamOrigin> outgoing;
        std::shared_ptr<IStreamOrigin> incoming;
        std::shared_ptr<IStreamSubscription> sendPath;
        std::unique_ptr<disposable::IDisposable> sendRegistration;
    };

    void SetUp() override {
        master_ = std::make_shared<NiceMock<webrtc::test::MockRtcPeerConnection>>();
        ON_CALL(*master_, GetPeerConnectionId()).WillByDefault(Return(kMasterId));
        auto local = std::make_shared<RtcSessionDescription>();
        local->sdp = Read(MasterToSlavePeerConnectionPacketRouterSection("audio", "sendonly", 1111) +
                          MasterToSlavePeerConnectionPacketRouterSection("video", "sendonly", 2222));
        auto remote = std::make_shared<RtcSessionDescription>();
        remote->sdp = Read(MasterToSlavePeerConnectionPacketRouterSection("audio", "recvonly", 0) +
                           MasterToSlavePeerConnectionPacketRouterSection("video", "recvonly", 0));
        ON_CALL(*master_, GetLocalDescription()).WillByDefault(Return(local));
        ON_CALL(*master_, GetRemoteDescription()).WillByDefault(Return(remote));
        // The master's own streams: what it sends, and the remote stream it receives into.
        for (const auto& section : {MasterToSlavePeerConnectionPacketRouterSection("audio", "sendonly", 1111),
                                    MasterToSlavePeerConnectionPacketRouterSection("video", "sendonly", 2222)}) {
            masterOrigins_.push_back(services_.streamManager->CreateStream(Read(section)));
            remoteOrigins_.push_back(services_.streamManager->CreateStream(Read(section)));
        }
        ON_CALL(*master_, GetRemoteStreams())
            .WillByDefault(Return(
                std::vector<std::shared_ptr<IMediaStream>>{MediaStreamOf({remoteOrigins_[0], remoteOrigins_[1]})}));
        ASSERT_TRUE(factory_.TryCreateMasterToSlavePeerConnectionPacketRouter(
            master_, {}, {77}, masterOrigins_, nullptr, nullptr, nullptr, services_.streamManager, dispatcher_,
            services_.logger, &router_));
    }

    void TearDown() override {
        if (router_ != nullptr) {
            router_->Cleanup();
        }
        Drain();
    }

    std::shared_ptr<protocol::sdp::Sdp> Read(const std::string& sections) const {
        return services_.Read(webrtc::test::StreamTestServices::SessionLines() + sections);
    }

    std::shared_ptr<IMediaStream> MediaStreamOf(const std::vector<std::shared_ptr<IStream>>& streams) {
        auto media = std::make_shared<MediaStream>(uuids_, services_.eventHandlerFactory, services_.disposableFactory,
                                                   boost::uuids::random_generator()());
        for (const auto& stream : streams) {
            media->AddTrack(MediaStreamTrack::CreateMediaStreamTrack(uuids_, services_.eventHandlerFactory,
                                                                     boost::uuids::random_generator()(), stream));
        }
        return media;
    }

    Slave& AddSlave(uint64_t id, SdpSendRecvType direction = SdpSendRecvType::kSendRecv) {
        Slave& slave = slaves_[id];
        slave.connection = std::make_shared<NiceMock<webrtc::test::MockRtcPeerConnection>>();
        ON_CALL(*slave.connection, GetPeerConnectionId()).WillByDefault(Return(id));
        slave.outgoing =
            services_.streamManager->CreateStream(Read(ApplicationSection(static_cast<uint32_t>(5000 + id))));
        slave.incoming =
            services_.streamManager->CreateStream(Read(ApplicationSection(static_cast<uint32_t>(6000 + id))));
        ON_CALL(*slave.connection, GetLocalStreams())
            .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{MediaStreamOf({slave.outgoing})}));
        ON_CALL(*slave.connection, GetRemoteStreams())
            .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{MediaStreamOf({slave.incoming})}));
        slave.sendPath = services_.streamManager->SubscribeToStream(slave.outgoing);
        slave.sendRegistration = slave.sendPath->RegisterRtpMessageHandler(
            [this, id](const std::shared_ptr<pipeline::Payload>& payload) {
                std::lock_guard<std::mutex> lock(mutex_);
                sent_.emplace_back(
                    id, tavrin::crypto::test::BytesOf(ApplicationTrackMessage::Write(*payload, bufferFactory_)));
                return true;
            },
            "send path");
        EXPECT_TRUE(router_->TryAddSlavePeerConnection(slave.connection, {direction}));
        return slave;
    }

    void Drain() {
        std::promise<void> done;
        dispatcher_->Dispatch([&done] { done.set_value(); }, "Drain");
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }

    // The slave each message went to, and the SSRC of the carried packet (RTP) or of its sender (RTCP).
    std::vector<std::pair<uint64_t, uint32_t>> Sent() {
        Drain();
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::pair<uint64_t, uint32_t>> result;
        for (const auto& message : sent_) {
            const bool rtcp = message.second.size() > 13 && message.second[13] >= 200 && message.second[13] <= 206;
            result.emplace_back(message.first, doubles::Read32(message.second, rtcp ? 16 : 20));
        }
        sent_.clear();
        return result;
    }

    tavrin::test::ThreadingTestServices threading_;
    webrtc::test::StreamTestServices services_;
    std::shared_ptr<random::UuidGenerator> uuids_ = std::make_shared<random::UuidGenerator>();
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_ = std::make_shared<StreamAdapterFactory>();
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_ = std::make_shared<threading::ThreadsafeDispatcher>(
        threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            1000, "RouterTest", threading::ProducerConsumerOverflowPolicy::Fail, false));
    std::shared_ptr<doubles::FakeRtpMessageHandlerFactory> rtpFactory_ =
        std::make_shared<doubles::FakeRtpMessageHandlerFactory>();
    std::shared_ptr<doubles::FakeRtcpMessageHandlerFactory> rtcpFactory_ =
        std::make_shared<doubles::FakeRtcpMessageHandlerFactory>();
    MasterToSlavePeerConnectionPacketRouterFactory factory_{
        std::make_shared<ForwardingPipelineFactory>(),
        std::make_shared<GeneratorFactory>(),
        std::make_shared<ResponderFactory>(),
        std::make_shared<ApplicationTrackPayloadDecoderFactory>(
            ApplicationTrackPayloadDecoderFactory{threading_.eventHandlerFactory, threading_.disposableFactory}),
        std::make_shared<ApplicationTrackPayloadEncoderFactory>(
            ApplicationTrackPayloadEncoderFactory{std::make_shared<doubles::FakeRtcpConverter>()}),
        std::make_shared<ApplicationTrackDecodingAdapterFactory>(
            ApplicationTrackDecodingAdapterFactory{threading_.eventHandlerFactory, threading_.disposableFactory}),
        std::make_shared<ApplicationTrackEncodingAdapterFactory>(ApplicationTrackEncodingAdapterFactory{
            streamAdapterFactory_, std::make_shared<tavrin::test::SettableTimeProvider>()}),
        std::make_shared<WebrtcApplicationTrackMessageHandlerFactory>(
            rtpFactory_, rtcpFactory_, streamAdapterFactory_, threading_.dispatcherFactory,
            std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(threading_.disposableFactory,
                                                                                threading_.dispatcherFactory),
            threading_.disposableFactory),
        services_.sdpSupport.objects.sdpBuilderFactory,
        services_.sdpSupport.objects.mediaBuilderFactory,
        threading_.disposableFactory,
        std::make_shared<tavrin::test::SettableTimeProvider>()};
    std::shared_ptr<NiceMock<webrtc::test::MockRtcPeerConnection>> master_;
    std::vector<std::shared_ptr<IStreamOrigin>> masterOrigins_;
    std::vector<std::shared_ptr<IStreamOrigin>> remoteOrigins_;
    std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter> router_;
    std::map<uint64_t, Slave> slaves_;
    std::mutex mutex_;
    std::vector<std::pair<uint64_t, Bytes>> sent_;
};

using Routed = std::vector<std::pair<uint64_t, uint32_t>>;

TEST_F(MasterToSlavePeerConnectionPacketRouterTest, RotatesRtpOverTheSendingSlavesAndSendsReportsToEveryLiveOne) {
    AddSlave(9);
    AddSlave(7);
    AddSlave(8, SdpSendRecvType::kRecvOnly);
    for (uint16_t sequence = 0; sequence < 4; ++sequence) {
        masterOrigins_[sequence % 2]->PublishRtpMessage(doubles::MasterRtpPayload(
            doubles::RtpPacket(sequence % 2 == 0 ? 111 : 96, sequence, 0, sequence % 2 == 0 ? 1111 : 2222, false)));
    }
    EXPECT_EQ(Sent(), (Routed{{7, 1111}, {9, 2222}, {7, 1111}, {9, 2222}}));

    masterOrigins_[0]->PublishSenderReport(doubles::SenderReport(1111));
    EXPECT_EQ(Sent(), (Routed{{9, 1111}, {7, 1111}, {8, 1111}}));

    // Slave 9 goes mid-stream: the rotation and the reports carry on without it.
    slaves_.erase(9);
    for (uint16_t sequence = 4; sequence < 7; ++sequence) {
        masterOrigins_[1]->PublishRtpMessage(
            doubles::MasterRtpPayload(doubles::RtpPacket(96, sequence, 0, 2222, false)));
    }
    masterOrigins_[1]->PublishSenderReport(doubles::SenderReport(2222));
    EXPECT_EQ(Sent(), (Routed{{7, 2222}, {7, 2222}, {7, 2222}, {7, 2222}, {8, 2222}}));

    // After Cleanup the master's streams reach nobody.
    router_->Cleanup();
    masterOrigins_[0]->PublishRtpMessage(doubles::MasterRtpPayload(doubles::RtpPacket(111, 9, 0, 1111, false)));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MasterToSlavePeerConnectionPacketRouterTest, PublishesWhatASlaveDeliversIntoTheMastersRemoteStream) {
    Slave& slave = AddSlave(7);
    std::vector<uint32_t> rtp;
    std::vector<uint32_t> reports;
    auto subscription = services_.streamManager->SubscribeToStream(remoteOrigins_[1]);
    auto rtpRegistration = subscription->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>& payload) {
            rtp.push_back(static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue()));
            return true;
        },
        "master remote video");
    auto reportRegistration = subscription->RegisterSenderReportHandler(
        [&](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            reports.push_back(report->GetSenderSsrc().ssrcIdentifier);
            return true;
        });
    const auto deliver = [&](const Bytes& carried) {
        pipeline::PayloadBuilder builder;
        builder.WithMediaData(doubles::Buffer2Of(carried)).WithMediaType(pipeline::MediaType::kRtp);
        slave.incoming->PublishRtpMessage(builder.BuildPayload());
    };
    deliver(doubles::RtpPacket(96, 1, 0, 2222, false));
    deliver(doubles::SenderReportCompound(2222, {}));
    deliver(doubles::RtpPacket(111, 1, 0, 1111, false));  // the audio origin's, not this subscription's
    Drain();
    EXPECT_EQ(rtp, std::vector<uint32_t>{2222});
    EXPECT_EQ(reports, std::vector<uint32_t>{2222});
    EXPECT_TRUE(Sent().empty()) << "RTP of a slave that is not forwarded goes to no other slave";
}

TEST_F(MasterToSlavePeerConnectionPacketRouterTest, RefusesSlavesWithoutOneSingleTrackStream) {
    tavrin::test::ExpectedDebugAssertions expected;
    auto noStreams = std::make_shared<NiceMock<webrtc::test::MockRtcPeerConnection>>();
    ON_CALL(*noStreams, GetPeerConnectionId()).WillByDefault(Return(5));
    EXPECT_FALSE(router_->TryAddSlavePeerConnection(noStreams, {SdpSendRecvType::kSendRecv}));
    EXPECT_EQ(expected.Count(), 1u);

    auto twoTracks = std::make_shared<NiceMock<webrtc::test::MockRtcPeerConnection>>();
    ON_CALL(*twoTracks, GetPeerConnectionId()).WillByDefault(Return(6));
    ON_CALL(*twoTracks, GetLocalStreams())
        .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{
            MediaStreamOf({services_.streamManager->CreateStream(Read(ApplicationSection(1))),
                           services_.streamManager->CreateStream(Read(ApplicationSection(2)))})}));
    EXPECT_FALSE(router_->TryAddSlavePeerConnection(twoTracks, {SdpSendRecvType::kSendRecv}));
    EXPECT_GE(expected.Count(), 2u);
}

TEST_F(MasterToSlavePeerConnectionPacketRouterTest, ABuildWithoutTheRtpOrSenderReportStrategyFails) {
    auto manager = std::make_shared<MasterToSlavePeerConnectionPacketRoutingStrategyManager>(
        std::vector<std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>>{
            std::make_shared<MasterToSlavePeerConnectionRtpPacketRoutingStrategy>(threading_.disposableFactory),
            std::make_shared<MasterToSlavePeerConnectionReceiverReportRoutingStrategy>()});
    std::shared_ptr<MasterToSlavePeerConnectionPacketRouter> router;
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_FALSE(MasterToSlavePeerConnectionPacketRouter::TryCreateMasterToSlavePeerConnectionPacketRouter(
        master_, {}, {77}, masterOrigins_, {}, manager, &router));
    EXPECT_EQ(router, nullptr);
    EXPECT_EQ(expected.Count(), 1u);
}

TEST(RoutingSourceKeyTest, PrintsAndComparesBothFields) {
    std::ostringstream printed;
    RoutingSourceKey(7, 1234).Print(&printed);
    EXPECT_EQ(printed.str(), "RoutingSourceKey[PeerConnectionId=7, Ssrc=1234]");
    EXPECT_EQ(RoutingSourceKey(5, 0), RoutingSourceKey(5, 0));
    EXPECT_FALSE(RoutingSourceKey(5, 1) == RoutingSourceKey(6, 0));
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
