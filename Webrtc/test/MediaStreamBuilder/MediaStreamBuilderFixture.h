/*
 * Supplies what the media stream builder tests share: a small description of a media section, its
 * rendering as SDP text, and a fixture that wires a real builder to fakes and mocks. A test
 * describes its sections, parses them with Description, passes both sides to Configure and then
 * calls Build. The outcome lands in the fixture's own members, next to counters that the builder's
 * callbacks raise. The fakes are members too, so a test can inspect or reprogram them before and
 * after building.
 */
#pragma once

#include "MediaStreamBuilderTestDoubles.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Webrtc/DestinationPipelineHeadFactory.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// One media section of a test description.
struct Section {
    std::string media;      // "audio" or "video"
    std::string direction;  // "sendrecv", "sendonly", "recvonly", "inactive" or ""
    std::vector<uint32_t> ssrcs;
    std::string ufrag;  // no ice-ufrag line when empty
    bool masterSlave = false;
};

// A non-empty pointer to a collaborator the code under test only checks for presence.
template <typename T>
std::shared_ptr<T> Opaque() {
    // The aliasing constructor pairs an empty owner with the address of this int, giving a pointer
    // that compares non-null but owns and deletes nothing. No T exists at that address, so code
    // that dereferences the result has undefined behaviour; use it only where presence is checked.
    static int anchor = 0;
    return std::shared_ptr<T>(std::shared_ptr<int>(), reinterpret_cast<T*>(&anchor));
}

// Video gets payload type 96 (VP8) and any other media value gets 111 (Opus). Optional lines
// appear only when their field is set: {"audio", "", {5}} gives the m=, c=, rtpmap and setup lines
// followed by "a=ssrc:5 cname:builder-test", with no direction and no ICE lines. The SSRC lines
// come last, so text a caller appends lands in the same section.
inline std::string SectionText(const Section& section) {
    const bool video = section.media == "video";
    std::string text = "m=" + section.media + " 9 UDP/TLS/RTP/SAVPF " + (video ? "96" : "111") +
                       "\nc=IN IP4 0.0.0.0\n" + (video ? "a=rtpmap:96 VP8/90000\n" : "a=rtpmap:111 opus/48000/2\n");
    if (!section.ufrag.empty()) {
        text += "a=ice-ufrag:" + section.ufrag + "\na=ice-pwd:passwordpasswordpassword12\n";
    }
    if (section.masterSlave) {
        text += "a=x-sdp-origination:masterSlave\n";
    }
    text += "a=setup:actpass\n";
    if (!section.direction.empty()) {
        text += "a=" + section.direction + "\n";
    }
    for (const auto ssrc : section.ssrcs) {
        text += "a=ssrc:" + std::to_string(ssrc) + " cname:builder-test\n";
    }
    return text;
}

// A media-stream builder over fakes of everything below the stream layer, all on the calling thread.
struct MediaStreamBuilderFixture {
    // The defaults make every registration succeed, so a test has to override only the call whose
    // failure it wants to see.
    MediaStreamBuilderFixture() {
        using ::testing::_;
        using ::testing::Return;
        // Return copies the pointer now, after the member initialisers have run. Assigning another
        // manager to dtlsContextManager later doesn't change what the agent answers.
        ON_CALL(*agent, GetDtlsContextManager()).WillByDefault(Return(dtlsContextManager));
        ON_CALL(*localSdpRegistry, TryRegisterLocalSdp(_, _, _, _, _)).WillByDefault(Return(true));
        // A lambda makes a new object on each call; a unique_ptr can't be copied, so one stored
        // result could not serve repeated calls.
        ON_CALL(*localSdpRegistry, CreateManagers(_, _, _, _, _, _)).WillByDefault([](auto&&...) {
            return std::make_unique<disposable::NullDisposable>();
        });
        ON_CALL(*remoteSdpRegistry, TryRegisterRemoteSdp(_, _, _, _, _)).WillByDefault(Return(true));
        ON_CALL(*remoteSdpRegistry, TryInitializeConnectionManagersWithUsernames(_, _, _, _))
            .WillByDefault(Return(true));
    }

    std::shared_ptr<protocol::sdp::Sdp> Description(const std::vector<Section>& sections) const {
        std::string text = StreamTestServices::SessionLines();
        for (const auto& section : sections) {
            text += SectionText(section);
        }
        return streams.Read(text);
    }

    // The application's stream: one track per section, each with the section's SSRCs.
    std::shared_ptr<IMediaStream> LocalStream(const std::vector<Section>& sections) const {
        // Works on a copy and makes each section sendrecv, so a list written for a receiving
        // description still yields sending tracks and the caller's sections stay as they were.
        std::vector<Section> sending = sections;
        for (auto& section : sending) {
            section.direction = "sendrecv";
        }
        std::vector<std::shared_ptr<IStreamOrigin>> origins;
        return mediaStreamFactory->CreateMediaStreamFromSendingTracks(Description(sending), &origins);
    }

    // Each call makes a separate builder, but all of them share the fixture's registries, parsers
    // and pipeline factories, so what two builders record there ends up in the same fakes.
    std::shared_ptr<WebrtcMediaStreamBuilder> NewBuilder() const {
        return std::make_shared<WebrtcMediaStreamBuilder>(
            threading.disposableFactory, threading.dispatcherFactory,
            std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(threading.disposableFactory,
                                                                                threading.dispatcherFactory),
            threading.futureFactory, std::make_shared<DestinationPipelineHeadFactory>(rtcpHeads), rtcpHeads,
            mediaStreamFactory, candidateParser, nullptr, rtpPipelines, initializations,
            std::make_shared<StreamAdapterFactory>(), firstValidPacketFactory, subscriptionStatistics,
            threadDispatchedStreamManager, remoteSdpRegistry, localSdpRegistry, localCandidates, remoteCandidates);
    }

    // Configures the builder for both descriptions and initialises it.
    void Configure(WebrtcMediaStreamBuilder& builder, const std::shared_ptr<protocol::sdp::Sdp>& local,
                   const std::shared_ptr<protocol::sdp::Sdp>& remote) {
        // One entry is made per local section, in the order of the local description, with the
        // second part of each entry left empty. The remote description adds no entries.
        collection = std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>();
        for (const auto& media : local->GetSdpMedias()) {
            collection->mediaAndSockets.push_back(
                {std::make_shared<protocol::sdp::SdpMediaContainer>(protocol::sdp::SdpMediaContainer{media}), {}});
        }
        // The callbacks capture this, so the fixture has to outlive the builder and anything that
        // keeps the callbacks. They only count, which lets a test check how often each stage was
        // announced.
        builder.WithThreadSafeDispatcher(dispatcher)
            .WithSdpMediaAndSocketsCollection(collection)
            .WithSharedSocketProxy(Opaque<SharedSocketProxy>())
            .WithLocalSdp(std::make_shared<RtcSessionDescription>(RtcSessionDescription{boost::none, local}))
            .WithTimeSeriesBuilderFactory(Opaque<const statistics::TimeSeriesBuilderFactory>())
            .WithRtpTimeSeriesBuilderFactory(Opaque<const RtpTimeSeriesBuilderFactory>())
            .WithIceAgent(agent)
            .WithRemoteSdp(std::make_shared<RtcSessionDescription>(RtcSessionDescription{boost::none, remote}))
            .WithStunUsernameRegistry(stunUsernames)
            .WithRtpPipelineInitializedCallback([this] { ++rtpPipelineInitialized; })
            .WithReadyToReceiveRtpPacketsCallback([this] { ++readyToReceiveRtp; })
            .WithReadyToSendRtcpPacketsCallback([this] { ++readyToSendRtcp; })
            .WithReadyToReceiveRtcpPacketsCallback([this](const network::SocketId&) { ++readyToReceiveRtcp; });
    }

    // The results go straight into the fixture's members, so a second Build writes to the same
    // four places. Copy whatever has to be compared across builds first.
    bool Build(const WebrtcMediaStreamBuilder& builder) {
        return builder.TryBuildMediaStream(&mediaStream, &localMediaStream, &disposables, &errorMessage);
    }

    // Members are initialised in declaration order, and the initialisers below use threading,
    // streams and sdpFixture. Moving one of these three below its users would make them read an
    // object that isn't constructed yet.
    tavrin::test::ThreadingTestServices threading;
    StreamTestServices streams;
    WebrtcSdpBuilderFixture sdpFixture;
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher =
        threading.dispatcherFactory->EnsureThreadSafety(threading.dispatcherFactory->CreateCallingThreadDispatcher());
    std::shared_ptr<MediaStreamFactory> mediaStreamFactory = std::make_shared<MediaStreamFactory>(
        streams.streamManager, sdpFixture.NewBuilder(), sdpFixture.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), streams.eventHandlerFactory, streams.disposableFactory);
    std::shared_ptr<FakeRtcpHeadFactory> rtcpHeads = std::make_shared<FakeRtcpHeadFactory>(threading.futureFactory);
    std::shared_ptr<FakeRtpStreamDestinationPipelineFactory> rtpPipelines =
        std::make_shared<FakeRtpStreamDestinationPipelineFactory>();
    std::shared_ptr<FakeRtcpInitializationFactory> initializations = std::make_shared<FakeRtcpInitializationFactory>();
    std::shared_ptr<FakeCandidateParser> candidateParser = std::make_shared<FakeCandidateParser>();
    std::shared_ptr<WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory> firstValidPacketFactory =
        std::make_shared<WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory>(
            WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory{
                sdpFixture.objects.sdpBuilderFactory,
                std::make_shared<protocol::sdp::SdpAdjuster>(sdpFixture.objects.utilities,
                                                             sdpFixture.objects.attributeValueFactory),
                streams.disposableFactory});
    std::shared_ptr<WebrtcMediaStreamBuilder::SubscriptionRtcpStatisticsManager> subscriptionStatistics =
        std::make_shared<WebrtcMediaStreamBuilder::SubscriptionRtcpStatisticsManager>();
    std::shared_ptr<ThreadDispatchedStreamManager> threadDispatchedStreamManager =
        std::make_shared<ThreadDispatchedStreamManager>(std::make_shared<ThreadDispatchedStreamFactory>(
            streams.subscriptionFactory, streams.eventHandlerFactory, streams.disposableFactory));
    // NiceMock silences warnings about calls without an expectation, so tests state expectations
    // only for the calls they care about.
    std::shared_ptr<::testing::NiceMock<MockRemoteSdpRegistry>> remoteSdpRegistry =
        std::make_shared<::testing::NiceMock<MockRemoteSdpRegistry>>();
    std::shared_ptr<::testing::NiceMock<MockLocalSdpRegistry>> localSdpRegistry =
        std::make_shared<::testing::NiceMock<MockLocalSdpRegistry>>();
    std::shared_ptr<FakeLocalCandidateRegistry> localCandidates = std::make_shared<FakeLocalCandidateRegistry>();
    std::shared_ptr<FakeRemoteCandidateRegistry> remoteCandidates = std::make_shared<FakeRemoteCandidateRegistry>();
    std::shared_ptr<::testing::NiceMock<FakeTransportAgent>> agent =
        std::make_shared<::testing::NiceMock<FakeTransportAgent>>(threading.futureFactory);
    std::shared_ptr<protocol::test::FakeDtlsContextManager> dtlsContextManager =
        std::make_shared<protocol::test::FakeDtlsContextManager>(threading.futureFactory);
    std::shared_ptr<StunUsernameRegistry> stunUsernames = std::make_shared<StunUsernameRegistry>();
    // Null until Configure has run.
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> collection;

    int rtpPipelineInitialized = 0;
    int readyToReceiveRtp = 0;
    int readyToSendRtcp = 0;
    int readyToReceiveRtcp = 0;
    std::shared_ptr<IMediaStream> mediaStream;
    // Two levels of absence are possible here: no value at all, or a value that holds a null
    // pointer.
    boost::optional<std::shared_ptr<IMediaStream>> localMediaStream;
    // Declared after the fakes, so it's destroyed before them: whatever the build handed over is
    // released while the collaborators it may use still exist.
    std::unique_ptr<disposable::DisposableList> disposables;
    std::string errorMessage;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
