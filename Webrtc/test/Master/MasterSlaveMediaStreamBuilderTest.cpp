// The master/slave builder over a real SDP generator, verifier, media-stream factory, master
// registry and dispatcher factory, with the connections, their builders, the plain builder and the
// ICE agent as doubles.
#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "../SharedSocketTestConnection.h"
#include "ApplicationTrackTestDoubles.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ServerProviderFakeServer.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "MasterPeerConnectionTestDoubles.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "ProtocolTest/InMemoryNetwork.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/Master/MasterSlaveMediaStreamBuilder.h"
#include "Webrtc/RtcSocketOptions.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "WebrtcTest/MockIceAgent.h"
#include "WebrtcTest/MockMediaStreamBuilder.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using doubles::FakeConnection;
using doubles::MockPacketRouter;
using protocol::sdp::Sdp;
using protocol::sdp::SdpSendRecvType;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::ReturnRef;

// The two ids differ on purpose of comparison: 7 is what the builder is told it is, 42 is what the
// x-master-slave attribute names. A test can therefore tell which one was used, for example a join
// that looks up 42 against a new master that is registered under 7.
constexpr uint64_t kOwnId = 7;
constexpr uint64_t kUmbrellaId = 42;

// Writes the session part of a description. An id of 0 leaves the x-master-slave line out, which
// is how the tests get a description without the attribute. The BUNDLE line names mids 0 and 1
// whatever follows, so callers use those two mids for the sections they append.
std::string Session(uint64_t umbrellaId) {
    std::string text = "v=0\no=- 7 2 IN IP4 127.0.0.1\ns=-\nt=0 0\na=group:BUNDLE 0 1\na=msid-semantic: WMS s1\n";
    if (umbrellaId != 0) {
        text += "a=x-master-slave:" + std::to_string(umbrellaId) + " 5555 6666\n";
    }
    return text;
}

// Writes one media section. An empty direction leaves the direction line out, and an ssrc of 0
// leaves out both ssrc lines. For example, audio with mid 0, sendonly and 1111 gives payload type
// 111, "a=sendonly" and "a=ssrc:1111 msid:s1 t0".
std::string Section(const std::string& media, const std::string& mid, const std::string& direction, uint32_t ssrc = 0) {
    std::string text;
    if (media == "application") {
        text = "m=application 9 UDP/TLS/RTP/SAVPF 120\nc=IN IP4 0.0.0.0\n";
    } else {
        // The payload type written here has to agree with the rtpmap line added further down: 111
        // goes with opus and 96 with VP8. Anything that is neither application nor audio is
        // treated as video.
        const bool audio = media == "audio";
        text = "m=" + media + " 9 UDP/TLS/RTP/SAVPF " + (audio ? "111" : "96") + "\nc=IN IP4 0.0.0.0\n";
    }
    text +=
        "a=ice-ufrag:ufr1\na=ice-pwd:pwdpwdpwdpwdpwdpwdpwdpwd\n"
        "a=fingerprint:sha-256 "
        "AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99\n"
        "a=setup:actpass\na=mid:" +
        mid + "\na=candidate:1 1 udp 2113937151 192.0.2.1 4000 typ host\n";
    if (media == "application") {
        text += "a=rtpmap:120 tavrin-data/90000\n";
    } else {
        text += media == "audio" ? "a=rtpmap:111 opus/48000/2\n" : "a=rtpmap:96 VP8/90000\n";
    }
    if (!direction.empty()) {
        text += "a=" + direction + "\n";
    }
    text += "a=rtcp-mux\n";
    if (ssrc != 0) {
        // Both lines are needed for a sending section: the first gives the source its cname, the
        // second ties it to stream s1 and to a track named after the mid. Audio on mid 0 and video
        // on mid 1 become t0 and t1 of the same stream, so a description with both yields one
        // media stream.
        text += "a=ssrc:" + std::to_string(ssrc) + " cname:master-cname\n";
        text += "a=ssrc:" + std::to_string(ssrc) + " msid:s1 t" + mid + "\n";
    }
    return text;
}

// The subscribing side of a group: we receive what the remote side sends.
std::string LocalText(uint64_t umbrellaId = kUmbrellaId) {
    // Neither section gets an ssrc, since a recvonly side announces no sources of its own.
    return Session(umbrellaId) + Section("audio", "0", "recvonly") + Section("video", "1", "recvonly");
}
// The mirror image of LocalText, with one source per section. It names kUmbrellaId whatever id the
// local text was given, so a test that varies the attribute does so on the local side only.
std::string RemoteText() {
    return Session(kUmbrellaId) + Section("audio", "0", "sendonly", 1111) + Section("video", "1", "sendonly", 2222);
}

// The router's packet stages, which a build only has to create.
class NoForwardingPipelines : public IRtpForwardingPipelineFactory {
public:
    std::shared_ptr<Pipeline> CreateForwardingPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>&) const override {
        // Null is enough here, because the tests raise ready events but send no packets through a
        // router.
        return nullptr;
    }
};

// Ignores its arguments and makes a new fake on each call, so the real router factory can be put
// together without working RTCP parts. Responders does the same for sender reports.
class Generators : public IRtcpMessageGeneratorFactory {
public:
    std::shared_ptr<protocol::rtcp::IRtcpMessageGenerator> CreateRtcpMessageGenerator(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<doubles::FakeRtcpMessageGenerator>();
    }
};

class Responders : public ISenderReportResponderFactory {
public:
    std::shared_ptr<protocol::rtcp::ISenderReportResponder> CreateSenderReportResponder(
        const protocol::rtcp::parsing::RtcpSenderSsrc&,
        const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>&,
        const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<doubles::FakeSenderReportResponder>();
    }
};

// Makes a shared pointer that is not null but owns nothing: the aliasing constructor joins an
// empty owner to the address of a static byte. It passes a null check and equals its own copies,
// no deleter ever runs, and use_count is 0. No T lives at that address, so reading through the
// pointer is undefined behaviour. Each T has a marker of its own.
template <typename T>
std::shared_ptr<T> Placeholder() {
    static char marker;
    return std::shared_ptr<T>(std::shared_ptr<void>(), reinterpret_cast<T*>(&marker));
}

// Configured builders, each giving the next connection queued by the test.
class FakeConnectionBuilder : public IRtcPeerConnectionBuilder {
public:
    // A null connection turns this into a builder that fails with the given error.
    FakeConnectionBuilder(std::shared_ptr<IRtcPeerConnection> connection, std::string error)
        : connection_(std::move(connection)), error_(std::move(error)) {}

    // Setters fall into two kinds. Some add an entry to calls, which tests compare in order; the
    // rest, like this one, just return the builder, so a comparison of calls says nothing about
    // whether they were used. The generated-id variant also leaves the caller's id unwritten.
    IRtcPeerConnectionBuilder& WithRtcPeerConnectionId(std::uint64_t) override { return *this; }
    IRtcPeerConnectionBuilder& WithGeneratedRtcPeerConnectionId(std::uint64_t*) override { return *this; }
    IRtcPeerConnectionBuilder& WithITlsCertificateAndRsaKey(
        const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>&) override {
        calls.push_back("certificate");
        return *this;
    }
    IRtcPeerConnectionBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&) override {
        calls.push_back("time series");
        return *this;
    }
    IRtcPeerConnectionBuilder& WithRtcConfiguration(const std::shared_ptr<RtcConfiguration>&) override { return *this; }
    IRtcPeerConnectionBuilder& WithRtcSocketOptions(const std::shared_ptr<RtcSocketOptions>& options) override {
        calls.push_back("socket options");
        // The this-> is required: the parameter hides the member of the same name, and without it
        // the parameter would be assigned to itself.
        this->options = options;
        return *this;
    }
    IRtcPeerConnectionBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>&) override { return *this; }
    IRtcPeerConnectionBuilder& WithStreamingSourceMapping(const StreamingSourceMapping&) override { return *this; }
    IRtcPeerConnectionBuilder& WithLocalMediaStreamDecorator(const std::shared_ptr<IMediaStreamDecorator>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>& s) override {
        // The count goes into the entry, so a comparison also checks how many streams were handed
        // over: two local streams give "ending streams 2".
        calls.push_back("ending streams " + std::to_string(s.size()));
        return *this;
    }
    IRtcPeerConnectionBuilder& WithThreadsafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) override {
        // None of the expected call lists in the tests has this entry, so a build that gives an
        // internal connection a dispatcher fails those comparisons.
        calls.push_back("dispatcher");
        this->dispatcher = dispatcher;
        return *this;
    }
    bool TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                             std::string* errorMessage) override {
        // Recorded before the outcome is known, so a refused build shows up in calls too. On
        // failure only the error text is written and the caller's connection pointer stays as it
        // was.
        calls.push_back("build");
        if (!connection_) {
            *errorMessage = error_;
            return false;
        }
        *connection = connection_;
        return true;
    }
    // Both remaining ways to build report failure, false here and null below, so a connection can
    // only be obtained through TryBuildThreadSafeRtcPeerConnection.
    bool TryBuildPeerConnection(std::shared_ptr<IRtcPeerConnection>*, std::string*) const override { return false; }
    std::shared_ptr<IRtcPeerConnection> HardAssertBuildThreadSafeRtcPeerConnection() override { return nullptr; }

    std::vector<std::string> calls;
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher;
    std::shared_ptr<RtcSocketOptions> options;

private:
    const std::shared_ptr<IRtcPeerConnection> connection_;
    const std::string error_;
};

class FakeConnectionBuilderFactory : public IRtcPeerConnectionBuilderFactory {
public:
    // Takes the front of the queue at creation, not at build, so the order in which builders are
    // created decides who gets which connection. With slave and master queued, builders[0] yields
    // the slave and builders[1] the master. An empty queue gives a builder that fails. Builders
    // are kept in either case, so the size of that list tells how many were asked for.
    std::shared_ptr<IRtcPeerConnectionBuilder> CreatePeerConnectionBuilder() const override {
        std::shared_ptr<IRtcPeerConnection> next;
        if (!connections.empty()) {
            next = connections.front();
            connections.pop_front();
        }
        builders.push_back(std::make_shared<FakeConnectionBuilder>(next, "no connection for you"));
        return builders.back();
    }

    // Mutable because the interface's create method is const, yet has to consume the queue and
    // remember what it made.
    mutable std::deque<std::shared_ptr<IRtcPeerConnection>> connections;
    mutable std::vector<std::shared_ptr<FakeConnectionBuilder>> builders;
};

class FakeMediaStreamBuilderFactory : public IMediaStreamBuilderFactory {
public:
    // Hands out the same mock every time, so a test can set expectations on it before the build
    // asks for it. The counter is what shows that the build took the delegating road.
    std::shared_ptr<IMediaStreamBuilder> CreateWebrtcMediaStreamBuilder() const override {
        ++created;
        return plain;
    }
    std::shared_ptr<IMediaStreamBuilder> CreateMasterSlaveMediaStreamBuilder(
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>&) const override {
        // The tests construct the master/slave builder directly, so none is offered here.
        return nullptr;
    }

    std::shared_ptr<NiceMock<tavrin::webrtc::test::MockMediaStreamBuilder>> plain =
        std::make_shared<NiceMock<tavrin::webrtc::test::MockMediaStreamBuilder>>();
    mutable int created = 0;
};

// Keeps only a reference to the fixture, so neither this factory nor a media stream builder that
// holds it may be used after the test fixture is gone.
class WebrtcSdpBuilders : public generic::IFactory<WebrtcSdpBuilder, meta::TypeList<>> {
public:
    explicit WebrtcSdpBuilders(const test::WebrtcSdpBuilderFixture& fixture) : fixture_(fixture) {}
    std::shared_ptr<WebrtcSdpBuilder> Create() const override { return fixture_.NewBuilder(); }

private:
    const test::WebrtcSdpBuilderFixture& fixture_;
};

// An internal connection: descriptions are kept and succeed unless told otherwise; ready
// listeners are kept for the test to raise.
struct InternalConnection {
    InternalConnection(uint64_t id, tavrin::test::ThreadingTestServices& services)
        : fake(std::make_unique<FakeConnection>(id, services.futureFactory, services.disposableFactory)) {
        // gmock uses the newest matching ON_CALL, so the actions below take the place of those
        // FakeConnection installed for the description getters, and both answer null until a
        // description is set. The lambdas capture this, which needs a stable address: the declared
        // destructor suppresses an implicit move and the unique_ptr member rules out a copy.
        auto& mock = *fake->connection;
        ON_CALL(mock, SetLocalDescription(_, _, _, _))
            .WillByDefault(Invoke([this](const std::shared_ptr<RtcSessionDescription>& description,
                                         const IRtcPeerConnection::RtcPeerConnectionSuccessCallback& onSuccess,
                                         const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError,
                                         const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& c) {
                // Kept before completing, so the getters already answer with the new description
                // while the success callback runs. It is also kept when the call is going to fail,
                // so a non-null local shows that the setter was called, not that it succeeded.
                local = description;
                collection = c;
                Complete(onSuccess, onError);
            }));
        ON_CALL(mock, SetRemoteDescription(_, _, _))
            .WillByDefault(Invoke([this](const std::shared_ptr<RtcSessionDescription>& description,
                                         const IRtcPeerConnection::RtcPeerConnectionSuccessCallback& onSuccess,
                                         const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
                remote = description;
                Complete(onSuccess, onError);
            }));
        ON_CALL(mock, GetLocalDescription()).WillByDefault(Invoke([this] { return local; }));
        ON_CALL(mock, GetRemoteDescription()).WillByDefault(Invoke([this] { return remote; }));
        ON_CALL(mock, GetLocalStreams()).WillByDefault(Invoke([this] { return added; }));
        ON_CALL(mock, RegisterReadyToReceiveRtpPacketsEventHandler(_))
            .WillByDefault(Invoke([this](const IRtcPeerConnection::PlainEventHandler::InternalDelegateType& listener) {
                receiveListeners.push_back(listener);
                // No registration is handed back, so nothing can remove the listener: it stays in
                // the list and the test can raise it at any later point.
                return std::unique_ptr<disposable::IDisposable>();
            }));
        ON_CALL(mock, RegisterReadyToSendRtpPacketsEventHandler(_))
            .WillByDefault(Invoke([this](const IRtcPeerConnection::PlainEventHandler::InternalDelegateType& listener) {
                sendListeners.push_back(listener);
                return std::unique_ptr<disposable::IDisposable>();
            }));
        // The typed matcher states the parameter type, which settles the choice if the method is
        // overloaded; a bare wildcard could not. Streams are appended without a duplicate check,
        // so adding one stream twice shows as two entries.
        ON_CALL(mock, AddStream(::testing::Matcher<const std::shared_ptr<IMediaStream>&>(_)))
            .WillByDefault(Invoke([this](const std::shared_ptr<IMediaStream>& stream) { added.push_back(stream); }));
    }

    // Ends a description call in one of three ways. Failing is tested first, so it wins when both
    // flags are set, and it passes a null error, which the tests expect to be printed as
    // "PeerConnectionError[none]". With neither flag set, success is reported before the setter
    // returns.
    void Complete(const IRtcPeerConnection::RtcPeerConnectionSuccessCallback& onSuccess,
                  const IRtcPeerConnection::RtcPeerConnectionErrorCallback& onError) {
        if (failDescriptions) {
            onError(fake->connection, nullptr);
        } else if (completeLater) {
            // Completes on another thread shortly after the call returned.
            laterCompletions.emplace_back([onSuccess, connection = fake->connection] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                onSuccess(connection);
            });
        } else {
            onSuccess(fake->connection);
        }
    }

    // Declared first and therefore destroyed last, after the descriptions, streams and listeners
    // below.
    std::unique_ptr<FakeConnection> fake;
    std::shared_ptr<RtcSessionDescription> local;
    std::shared_ptr<RtcSessionDescription> remote;
    // Written by SetLocalDescription only. It shares ownership of the sockets in it, so a test
    // that counts a socket's owners has to let go of it first.
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> collection;
    // One entry per registration, in order, so the size also tells whether the code under test
    // registered more than once.
    std::vector<IRtcPeerConnection::PlainEventHandler::InternalDelegateType> receiveListeners;
    std::vector<IRtcPeerConnection::PlainEventHandler::InternalDelegateType> sendListeners;
    std::vector<std::shared_ptr<IMediaStream>> added;
    // Both flags are read at the moment a description is set and apply to local and remote alike,
    // so a test sets them before it builds.
    bool failDescriptions = false;
    bool completeLater = false;
    // Joined with the connection, so that none still holds the mock connection when the test ends.
    std::vector<std::thread> laterCompletions;

    // The body runs before any member is destroyed, which the joins rely on. They also cannot be
    // left out: destroying a std::thread that is still joinable terminates the process.
    ~InternalConnection() {
        for (auto& completion : laterCompletions) {
            completion.join();
        }
    }
};

// Holds the collaborators that Builder passes to the class under test, next to the doubles the
// tests steer. Members are initialised in declaration order and later ones are built from earlier
// ones, threading_ and sdpFixture_ above all, so moving a member up can make it read one that does
// not exist yet. Each test gets a new instance and so starts with an empty master registry.
class MasterSlaveMediaStreamBuilderTest : public ::testing::Test {
public:
    MasterSlaveMediaStreamBuilderTest() {
        // These defaults describe the case that works: an agent with a DTLS manager and a server,
        // a router that accepts slaves, and a collection with exactly one socket. Tests for
        // failures change one of them.
        ON_CALL(*iceAgent_, GetDtlsContextManager()).WillByDefault(Return(dtls_));
        ON_CALL(*iceAgent_, GetServer()).WillByDefault(Return(server_));
        ON_CALL(*existingRouter_, TryAddSlavePeerConnection(_, _)).WillByDefault(Return(true));
        auto socketMedia = std::make_shared<protocol::sdp::SdpMediaContainer>();
        // The same container is entered in both views of the collection. The socket count a build
        // checks follows containersBySocket, so one key here means one unique socket.
        collection_->containersBySocket[socket_].push_back(socketMedia);
        collection_->mediaAndSockets.push_back({socketMedia, {socket_}});
    }

    std::shared_ptr<RtcSessionDescription> Description(const std::string& text) const {
        auto description = std::make_shared<RtcSessionDescription>();
        description->sdp = sdpFixture_.codec.Read(text);
        // A parse failure is recorded with the offending text and the description is still
        // returned, with a null sdp. The fatal ASSERT form cannot be used in a function that
        // returns a value.
        EXPECT_NE(description->sdp, nullptr) << text;
        return description;
    }

    // Gives a builder with its collaborators but no inputs. All builders of a test share manager_
    // and connectionBuilders_, so a second build sees the master that an earlier one registered
    // and continues with the same connection queue.
    std::shared_ptr<MasterSlaveMediaStreamBuilder> Builder() const {
        return std::make_shared<MasterSlaveMediaStreamBuilder>(
            threading_.disposableFactory, std::make_shared<WebrtcSdpBuilders>(sdpFixture_), streams_.streamManager,
            mediaStreamFactory_, mediaStreamBuilders_, connectionBuilders_, routerFactory_, generator_, verifier_,
            masterFactory_, manager_, std::make_shared<protocol::sdp::SsrcGenerator>(), threading_.dispatcherFactory);
    }

    // Given everything the peer connection gives.
    std::shared_ptr<MasterSlaveMediaStreamBuilder> ConfiguredBuilder(const std::string& local = LocalText(),
                                                                     const std::string& remote = RemoteText()) {
        // No shared socket proxy is given, so a test that needs one adds it. A later With call
        // replaces what is set here, which the missing-input cases use to clear a single input.
        // The counting callbacks capture the fixture, so the builder must not be used after it.
        auto builder = Builder();
        builder->WithLocalSdp(Description(local))
            .WithRemoteSdp(Description(remote))
            .WithSdpMediaAndSocketsCollection(collection_)
            .WithThreadSafeDispatcher(
                threading_.dispatcherFactory->EnsureThreadSafety(std::shared_ptr<threading::IDispatcher>(socket_)))
            .WithRtpTimeSeriesBuilderFactory(rtpTimeSeries_)
            .WithStunUsernameRegistry(stunRegistry_)
            .WithIceAgent(iceAgent_)
            .WithReadyToReceiveRtpPacketsCallback([this] { ++readyToReceive_; })
            .WithRtpPipelineInitializedCallback([this] { ++pipelineInitialized_; })
            .WithReadyToSendRtcpPacketsCallback([] {})
            .WithReadyToReceiveRtcpPacketsCallback([](const network::SocketId&) {})
            .WithPeerConnectionId(kOwnId);
        return builder;
    }

    // The group's master as its first connection left it: registered under the umbrella id, its
    // master connection holding the master descriptions generated from these descriptions.
    void RegisterExistingMaster(const std::string& local = LocalText(), const std::string& remote = RemoteText()) {
        const auto localSdp = Description(local)->sdp;
        const auto remoteSdp = Description(remote)->sdp;
        std::shared_ptr<Sdp> localMaster;
        std::shared_ptr<Sdp> remoteMaster;
        std::shared_ptr<Sdp> unused;
        // The descriptions go through the same generator the builder has, so the later comparison
        // is between two outputs of one generator. A failed ASSERT leaves only this helper, not
        // the calling test, which then runs on without a master; the first failure in the log is
        // the one to read.
        ASSERT_TRUE(generator_->TryGenerate(localSdp, localSdp, remoteSdp, &localMaster, &unused));
        ASSERT_TRUE(generator_->TryGenerate(remoteSdp, remoteSdp, remoteSdp, &remoteMaster, &unused));
        auto localDescription = std::make_shared<RtcSessionDescription>();
        localDescription->sdp = localMaster;
        auto remoteDescription = std::make_shared<RtcSessionDescription>();
        remoteDescription->sdp = remoteMaster;
        auto& mock = *existingMasterConnection_.fake->connection;
        // Nothing ever sets a description on this connection, so its getters are given fixed
        // answers in place of the ones that return what was stored.
        ON_CALL(mock, GetLocalDescription()).WillByDefault(Return(localDescription));
        ON_CALL(mock, GetRemoteDescription()).WillByDefault(Return(remoteDescription));
        std::vector<std::shared_ptr<IStreamOrigin>> origins;
        // Built from RemoteText even when the caller passes another remote description, as only
        // its identity matters: a joining build is expected to return exactly this object.
        masterStream_ =
            mediaStreamFactory_->CreateMediaStreamFromSendingTracks(Description(RemoteText())->sdp, &origins);
        ON_CALL(mock, GetRemoteStreams())
            .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{masterStream_}));
        existingMaster_ =
            masterFactory_->CreateMasterPeerConnection(existingMasterConnection_.fake->connection, existingRouter_);
        // Registration has to succeed, so a test that calls this in a loop first removes the entry
        // left by the previous round.
        ASSERT_TRUE(manager_->RegisterMasterPeerConnection(kUmbrellaId, existingMaster_));
    }

    // Gathers everything one build can write. The defaults stand for a build that wrote nothing,
    // so a refusal is visible as built being false together with a reason in error.
    struct Outcome {
        bool built = false;
        std::string error;
        std::shared_ptr<IMediaStream> stream;
        std::unique_ptr<disposable::DisposableList> disposables;
    };

    Outcome Build(const MasterSlaveMediaStreamBuilder& builder) {
        Outcome outcome;
        boost::optional<std::shared_ptr<IMediaStream>> head;
        // Since every test builds through this helper, the check on head below covers successful,
        // delegated and refused builds alike.
        outcome.built = builder.TryBuildMediaStream(&outcome.stream, &head, &outcome.disposables, &outcome.error);
        EXPECT_FALSE(head.has_value()) << "never written by a master/slave build";
        return outcome;
    }

    tavrin::test::ThreadingTestServices threading_;
    tavrin::webrtc::test::StreamTestServices streams_;
    test::WebrtcSdpBuilderFixture sdpFixture_;
    // Used by the builder and by the tests themselves, which make their expected streams with it
    // and then compare by pointer.
    std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_ = std::make_shared<MediaStreamFactory>(
        streams_.streamManager, sdpFixture_.NewBuilder(), sdpFixture_.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), streams_.eventHandlerFactory, streams_.disposableFactory);
    std::shared_ptr<FakeMediaStreamBuilderFactory> mediaStreamBuilders_ =
        std::make_shared<FakeMediaStreamBuilderFactory>();
    std::shared_ptr<FakeConnectionBuilderFactory> connectionBuilders_ =
        std::make_shared<FakeConnectionBuilderFactory>();
    // Shared between the builder and RegisterExistingMaster, so an existing master's descriptions
    // are produced the same way as those of the connection that joins it.
    std::shared_ptr<const MasterSlaveSdpGenerator> generator_ = std::make_shared<MasterSlaveSdpGenerator>(
        sdpFixture_.objects.sdpBuilderFactory, sdpFixture_.objects.mediaBuilderFactory, sdpFixture_.objects.lineFactory,
        sdpFixture_.objects.attributeValueFactory, std::make_shared<protocol::sdp::SsrcGenerator>(),
        std::make_shared<random::UuidGenerator>(), std::make_shared<random::AlphaNumericRandomStringGenerator>(),
        std::make_shared<logging::Logger>("MasterSlaveBuilderTest", boost::none, false));
    std::shared_ptr<const SdpMasterSlaveVerifier> verifier_ = std::make_shared<SdpMasterSlaveVerifier>(
        std::make_shared<logging::Logger>("MasterSlaveBuilderTest", boost::none, false));
    std::shared_ptr<const MasterPeerConnectionFactory> masterFactory_ =
        std::make_shared<MasterPeerConnectionFactory>(threading_.futureFactory, threading_.disposableFactory);
    std::shared_ptr<MasterPeerConnectionManager> manager_ =
        std::make_shared<MasterPeerConnectionManager>(threading_.futureFactory);
    std::shared_ptr<NiceMock<tavrin::webrtc::test::MockIceAgent>> iceAgent_ =
        std::make_shared<NiceMock<tavrin::webrtc::test::MockIceAgent>>();
    // The umbrella connection's server, whose thread owns the umbrella's socket.
    std::shared_ptr<network::IServer> server_ = std::make_shared<network::fakes::ServerProviderFakeServer>(3);
    std::shared_ptr<protocol::test::FakeDtlsContextManager> dtls_ =
        std::make_shared<protocol::test::FakeDtlsContextManager>(threading_.futureFactory);
    std::shared_ptr<protocol::dtls::test::InMemoryNetwork> network_ =
        std::make_shared<protocol::dtls::test::InMemoryNetwork>();
    // The one socket in the default collection, on port 5000. Tests compare its id with the one in
    // the socket options and watch its use count to see who still holds it.
    std::shared_ptr<protocol::dtls::test::InMemoryDatagramSocket> socket_ = network_->CreateSocket(5000);
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> collection_ =
        std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>();
    // Never dereferenced by the builder, which only checks that they were given and hands them on.
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> rtpTimeSeries_ =
        Placeholder<const RtpTimeSeriesBuilderFactory>();
    std::shared_ptr<StunUsernameRegistry> stunRegistry_ = Placeholder<StunUsernameRegistry>();

    std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_ = std::make_shared<StreamAdapterFactory>();
    // The real router factory over fake RTP and RTCP parts, used when a build makes a new master.
    // A master from RegisterExistingMaster has the mock existingRouter_ instead, so expectations
    // on that mock apply to joining builds only.
    std::shared_ptr<const MasterToSlavePeerConnectionPacketRouterFactory> routerFactory_ =
        std::make_shared<MasterToSlavePeerConnectionPacketRouterFactory>(
            std::make_shared<NoForwardingPipelines>(), std::make_shared<Generators>(), std::make_shared<Responders>(),
            std::make_shared<ApplicationTrackPayloadDecoderFactory>(
                ApplicationTrackPayloadDecoderFactory{threading_.eventHandlerFactory, threading_.disposableFactory}),
            std::make_shared<ApplicationTrackPayloadEncoderFactory>(
                ApplicationTrackPayloadEncoderFactory{std::make_shared<doubles::FakeRtcpConverter>()}),
            std::make_shared<ApplicationTrackDecodingAdapterFactory>(
                ApplicationTrackDecodingAdapterFactory{threading_.eventHandlerFactory, threading_.disposableFactory}),
            std::make_shared<ApplicationTrackEncodingAdapterFactory>(ApplicationTrackEncodingAdapterFactory{
                streamAdapterFactory_, std::make_shared<tavrin::test::SettableTimeProvider>()}),
            std::make_shared<WebrtcApplicationTrackMessageHandlerFactory>(
                std::make_shared<doubles::FakeRtpMessageHandlerFactory>(),
                std::make_shared<doubles::FakeRtcpMessageHandlerFactory>(), streamAdapterFactory_,
                threading_.dispatcherFactory,
                std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(threading_.disposableFactory,
                                                                                    threading_.dispatcherFactory),
                threading_.disposableFactory),
            sdpFixture_.objects.sdpBuilderFactory, sdpFixture_.objects.mediaBuilderFactory,
            threading_.disposableFactory, std::make_shared<tavrin::test::SettableTimeProvider>());

    // Constructed from threading_, so it has to stay below it.
    InternalConnection existingMasterConnection_{500, threading_};
    std::shared_ptr<NiceMock<MockPacketRouter>> existingRouter_ = std::make_shared<NiceMock<MockPacketRouter>>();
    std::shared_ptr<MasterPeerConnection> existingMaster_;
    std::shared_ptr<IMediaStream> masterStream_;
    // Plain integers suffice, as the tests raise the listeners that lead to these counters on
    // their own thread.
    int readyToReceive_ = 0;
    int pipelineInitialized_ = 0;
};

// Which local descriptions go to the plain builder: only a first application section that is
// sendrecv. The others take the master/slave road and, lacking the attribute, stop there.
TEST_F(MasterSlaveMediaStreamBuilderTest, OnlyASendrecvFirstApplicationSectionIsDelegated) {
    struct Case {
        std::string local;
        bool delegated;
    };
    // In the first case the application section comes second in the description but is the first
    // of its kind, and it is sendrecv, so the build is delegated. In the second case a later
    // application section is sendrecv, but the first is recvonly and decides. The third has no
    // application section at all, and the fourth has one that is inactive.
    const std::vector<Case> cases = {
        {Session(0) + Section("audio", "0", "sendrecv") + Section("application", "1", "sendrecv"), true},
        {Session(0) + Section("application", "0", "recvonly") + Section("application", "1", "sendrecv"), false},
        {Session(0) + Section("audio", "0", "sendrecv") + Section("video", "1", "sendrecv"), false},
        {Session(0) + Section("application", "0", "inactive"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        auto& plain = *mediaStreamBuilders_->plain;
        // The plain builder fails as well, so every case ends with built false and only the
        // created counter and the error text tell the two roads apart.
        ON_CALL(plain, TryBuildMediaStream(_, _, _, _)).WillByDefault(Return(false));
        // gmock has no built-in default for a method that returns a reference, so each setter in
        // the chain needs an explicit answer or the first call to it would fail at run time.
        ON_CALL(plain, WithLocalSdp(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithRemoteSdp(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithSdpMediaAndSocketsCollection(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithSharedSocketProxy(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithWebrtcManagersBySocketId(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithRtpTimeSeriesBuilderFactory(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithStunUsernameRegistry(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithIpAddressFilter(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithIceAgent(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithTimerFactory(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithFinalPayloadFilters(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithRtpPipelineInitializedCallback(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithReadyToReceiveRtpPacketsCallback(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithReadyToSendRtcpPacketsCallback(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, WithReadyToReceiveRtcpPacketsCallback(_)).WillByDefault(ReturnRef(plain));
        ON_CALL(plain, AddLocalMediaStream(_)).WillByDefault(ReturnRef(plain));
        // The factory lives as long as the test, so the count of the previous case has to be
        // cleared.
        mediaStreamBuilders_->created = 0;
        const auto outcome = Build(*ConfiguredBuilder(c.local));
        EXPECT_EQ(mediaStreamBuilders_->created, c.delegated ? 1 : 0);
        EXPECT_FALSE(outcome.built);
        if (!c.delegated) {
            EXPECT_EQ(outcome.error, "Unable to get Master/Slave attribute for peer connection id [7]");
        }
        // Neither road gets as far as asking for an internal connection: one hands over to the
        // plain builder, the other stops at the missing attribute.
        EXPECT_TRUE(connectionBuilders_->builders.empty());
    }
}

// The plain builder gets the inputs in order (not the dispatcher, the id or the time-series
// factory), the local streams, InitializeFromSockets, and its result is returned as is.
TEST_F(MasterSlaveMediaStreamBuilderTest, DelegatedBuildHandsEverythingToThePlainBuilder) {
    auto& plain = *mediaStreamBuilders_->plain;
    const auto builder = ConfiguredBuilder(Session(0) + Section("application", "0", "sendrecv"));
    std::vector<std::shared_ptr<IStreamOrigin>> origins;
    // The three streams come from the same text but are separate objects. The expectations match
    // by pointer, so swapping first and second, or returning something other than result, is
    // noticed.
    const auto first =
        mediaStreamFactory_->CreateMediaStreamFromSendingTracks(Description(RemoteText())->sdp, &origins);
    const auto second =
        mediaStreamFactory_->CreateMediaStreamFromSendingTracks(Description(RemoteText())->sdp, &origins);
    builder->AddLocalMediaStream(first).AddLocalMediaStream(second);
    const auto result =
        mediaStreamFactory_->CreateMediaStreamFromSendingTracks(Description(RemoteText())->sdp, &origins);
    {
        ::testing::InSequence order;
        // Every expectation made while the InSequence object is in scope belongs to one sequence,
        // so a setter called out of turn fails even if it is called with the right value.
        EXPECT_CALL(plain, WithLocalSdp(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithRemoteSdp(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithSdpMediaAndSocketsCollection(collection_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithSharedSocketProxy(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithWebrtcManagersBySocketId(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithRtpTimeSeriesBuilderFactory(rtpTimeSeries_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithStunUsernameRegistry(stunRegistry_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithIpAddressFilter(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithIceAgent(std::shared_ptr<IIceAgent>(iceAgent_))).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithTimerFactory(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithFinalPayloadFilters(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithRtpPipelineInitializedCallback(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithReadyToReceiveRtpPacketsCallback(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithReadyToSendRtcpPacketsCallback(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, WithReadyToReceiveRtcpPacketsCallback(_)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, AddLocalMediaStream(first)).WillOnce(ReturnRef(plain));
        EXPECT_CALL(plain, AddLocalMediaStream(second)).WillOnce(ReturnRef(plain));
        // Answers false although the build is expected to succeed below, which pins down that the
        // delegating build does not stop on this result.
        EXPECT_CALL(plain, InitializeFromSockets()).WillOnce(Return(false));
        EXPECT_CALL(plain, TryBuildMediaStream(_, _, _, _))
            .WillOnce(
                Invoke([&result](std::shared_ptr<IMediaStream>* stream, boost::optional<std::shared_ptr<IMediaStream>>*,
                                 std::unique_ptr<disposable::DisposableList>*, std::string*) {
                    *stream = result;
                    return true;
                }));
    }
    // Stated outside the sequence scope, so these hold for the whole build and not for one
    // position in it. They are written out because a NiceMock does not complain about a call
    // nobody expected.
    EXPECT_CALL(plain, WithThreadSafeDispatcher(_)).Times(0);
    EXPECT_CALL(plain, WithPeerConnectionId(_)).Times(0);
    EXPECT_CALL(plain, WithTimeSeriesBuilderFactory(_)).Times(0);
    const auto outcome = Build(*builder);
    EXPECT_TRUE(outcome.built);
    EXPECT_EQ(outcome.stream, result);
    // A delegated build must leave the registry alone, even though the remote description still
    // names the group.
    std::shared_ptr<MasterPeerConnection> none;
    EXPECT_FALSE(manager_->TryGetMasterPeerConnectionByUmbrellaPeerConnection(kUmbrellaId, &none));
}

// Missing inputs fail the build with a reason, never with an exception on the connection's thread.
TEST_F(MasterSlaveMediaStreamBuilderTest, MissingInputsAreRefusedWithAReason) {
    struct Case {
        // Applied to a builder that is otherwise complete, so each case shows the effect of what
        // it takes away.
        std::function<void(MasterSlaveMediaStreamBuilder&)> configure;
        std::string error;
    };
    const auto noSdp = std::shared_ptr<RtcSessionDescription>();
    // The first case also clears the local description and still expects the message about
    // sockets, so that check comes first. It fires only when collection, proxy and dispatcher are
    // all absent: the proxy is never given here, and when just the collection is cleared, the
    // dispatcher is still there, so the build gets past it and stops later with the message about
    // the collection alone.
    const std::vector<Case> cases = {
        {[](MasterSlaveMediaStreamBuilder& b) {
             b.WithSdpMediaAndSocketsCollection(nullptr).WithThreadSafeDispatcher(nullptr).WithLocalSdp(nullptr);
         },
         "Need to call WithSdpMediaAndSocketsCollection, WithSharedSocketProxy, and WithThreadSafeDispatcher first"},
        {[](MasterSlaveMediaStreamBuilder& b) { b.WithLocalSdp(nullptr); }, "Need to call WithLocalSdp first"},
        {[](MasterSlaveMediaStreamBuilder& b) { b.WithRemoteSdp(nullptr); }, "Need to call WithRemoteSdp first"},
        {[](MasterSlaveMediaStreamBuilder& b) { b.WithRtpTimeSeriesBuilderFactory(nullptr); },
         "Need to call WithRtpTimeSeriesBuilderFactory first"},
        {[](MasterSlaveMediaStreamBuilder& b) { b.WithStunUsernameRegistry(nullptr); },
         "Need to call WithStunUsernameRegistry first"},
        {[](MasterSlaveMediaStreamBuilder& b) { b.WithIceAgent(nullptr); }, "Need to call WithIceAgent first"},
        {[](MasterSlaveMediaStreamBuilder& b) { b.WithSdpMediaAndSocketsCollection(nullptr); },
         "Need to call WithSdpMediaAndSocketsCollection first"},
        // Last: the agent keeps answering without a server for the cases after it.
        {[this](MasterSlaveMediaStreamBuilder&) { ON_CALL(*iceAgent_, GetServer()).WillByDefault(Return(nullptr)); },
         "The ICE agent has no server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A new builder for each case, so an input cleared by one case is present again in the
        // next.
        auto builder = ConfiguredBuilder();
        c.configure(*builder);
        tavrin::test::ExpectedDebugAssertions expected;
        // Declared outside the macro, because the statement given to EXPECT_NO_THROW runs in a
        // block of its own and a variable declared there would be gone before the checks.
        Outcome outcome;
        EXPECT_NO_THROW(outcome = Build(*builder));
        EXPECT_FALSE(outcome.built);
        EXPECT_EQ(outcome.error, c.error);
    }

    // Without an id the master/slave build cannot know its own group.
    auto builder = Builder();
    // Configured by hand because ConfiguredBuilder sets an id. The dispatcher is missing too, but
    // the collection alone satisfies the first check, so the missing id is what the build reports.
    builder->WithLocalSdp(Description(LocalText()))
        .WithRemoteSdp(Description(RemoteText()))
        .WithSdpMediaAndSocketsCollection(collection_)
        .WithRtpTimeSeriesBuilderFactory(rtpTimeSeries_)
        .WithStunUsernameRegistry(stunRegistry_)
        .WithIceAgent(iceAgent_);
    tavrin::test::ExpectedDebugAssertions expected;
    const auto outcome = Build(*builder);
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ(outcome.error, "Need to call WithPeerConnectionId first");
    // Builders pile up over the whole test, so an empty list covers all the cases above as well as
    // this last build.
    EXPECT_TRUE(connectionBuilders_->builders.empty());
}

TEST_F(MasterSlaveMediaStreamBuilderTest, EndingStreamsAreNeverValidAndSocketsNeedNoPreparation) {
    auto builder = Builder();
    try {
        // Even an empty list is refused, so the exception depends on the call and not on its
        // argument.
        builder->WithSteamEndingStreams({});
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        // Searches for the text instead of comparing the whole message, so anything else in what()
        // does not matter.
        EXPECT_NE(std::string(exception.what())
                      .find("MasterSlaveMediaStreamBuilder::WithSteamEndingStreams should never be called"),
                  std::string::npos);
    }
    // Answers true on a builder that was given no inputs, so it depends on none of them.
    EXPECT_TRUE(builder->InitializeFromSockets());
}

TEST_F(MasterSlaveMediaStreamBuilderTest, OwnMasterRegisteredAlreadyFailsTheBuild) {
    RegisterExistingMaster();
    const auto builder = ConfiguredBuilder(LocalText(kUmbrellaId));
    // The attribute now names the connection's own id, 42, which already has a master. The build
    // is refused before any connection builder is created. That differs from the second build in
    // FirstConnectionOfAGroupCreatesTheMaster, where the ids are 7 and 42 and the refusal comes
    // after the internal connections were made.
    builder->WithPeerConnectionId(kUmbrellaId);
    tavrin::test::ExpectedDebugAssertions expected;
    const auto outcome = Build(*builder);
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ(outcome.error,
              "Attempting to create a master peer connection for peer connection id [42], but it already exists");
    EXPECT_TRUE(connectionBuilders_->builders.empty());
}

// A connection joining an existing group: one slave connection, verified against the master's
// descriptions, added to the master with the local direction; the stream is the master's.
TEST_F(MasterSlaveMediaStreamBuilderTest, JoiningConnectionGetsASlaveOfTheExistingMaster) {
    RegisterExistingMaster();
    // Declared before the builder and the outcome, so it is destroyed after them; the actions on
    // its mock point into it.
    InternalConnection slave(8, threading_);
    connectionBuilders_->connections.push_back(slave.fake->connection);
    SlavePeerConnectionConfiguration given;
    // WillOnce also limits the number of calls, so adding the slave a second time would fail the
    // test.
    EXPECT_CALL(*existingRouter_, TryAddSlavePeerConnection(_, _))
        .WillOnce(
            Invoke([&](const std::shared_ptr<IRtcPeerConnection>& added, const SlavePeerConnectionConfiguration& c) {
                EXPECT_EQ(added, slave.fake->connection);
                // Copied out because the reference is good only during the call; the direction is
                // checked after the build.
                given = c;
                return true;
            }));
    const auto builder = ConfiguredBuilder();
    // A joining connection has a local stream to offer as well. It is given here so that the later
    // check on the master connection's added streams has something to catch.
    builder->AddLocalMediaStream(masterStream_);

    const auto outcome = Build(*builder);
    ASSERT_TRUE(outcome.built) << outcome.error;
    EXPECT_EQ(outcome.stream, masterStream_);
    ASSERT_NE(outcome.disposables, nullptr);
    // Both sections of LocalText are recvonly, and that direction is what the router is told, not
    // the sendonly of the remote side.
    EXPECT_EQ(given.sendRecvType, SdpSendRecvType::kRecvOnly);
    ASSERT_EQ(connectionBuilders_->builders.size(), 1u) << "no master connection is made";
    // The lists are compared in order. There is no "ending streams" entry, which in these tests
    // appears only for a new master connection.
    EXPECT_EQ(connectionBuilders_->builders[0]->calls,
              (std::vector<std::string>{"time series", "certificate", "socket options", "build"}));

    // The slave: one application track, one application section on the collection's one socket.
    ASSERT_EQ(slave.added.size(), 1u);
    // The group's audio and video sections do not reach the slave one by one: it has a single
    // track and, below, a single section.
    EXPECT_EQ(slave.added[0]->GetTracks().size(), 1u);
    ASSERT_NE(slave.local, nullptr);
    ASSERT_NE(slave.remote, nullptr);
    ASSERT_EQ(slave.local->sdp->GetSdpMedias().size(), 1u);
    ASSERT_NE(slave.collection, nullptr);
    ASSERT_EQ(slave.collection->mediaAndSockets.size(), 1u);
    // at() throws on an empty list, which fails the test cleanly, where operator[] would be
    // undefined behaviour.
    EXPECT_EQ(slave.collection->mediaAndSockets[0].sockets.at(0), socket_);
    // Compared by pointer: the container must refer to the very section in the slave's local
    // description, not to an equal copy of it.
    EXPECT_EQ(slave.collection->mediaAndSockets[0].container->media, slave.local->sdp->GetSdpMedias()[0]);
    EXPECT_TRUE(existingMasterConnection_.added.empty()) << "local streams go only to a new master";

    // Slave mode: each callback at the slave's first event of its kind, once.
    ASSERT_EQ(slave.receiveListeners.size(), 1u);
    ASSERT_EQ(slave.sendListeners.size(), 1u);
    // The receive event is raised twice and readyToReceive_ still ends at 1. The single send event
    // is what moves pipelineInitialized_ from 0 to 1.
    slave.receiveListeners[0]();
    slave.receiveListeners[0]();
    slave.sendListeners[0]();
    EXPECT_EQ(readyToReceive_, 1);
    EXPECT_EQ(pipelineInitialized_, 1);

    // The slave is the master's now: its closing is cleaned up there.
    EXPECT_TRUE(slave.fake->RaiseState(doubles::kClosedState));
    EXPECT_EQ(slave.fake->Cleanups(), 1);

    // The umbrella connection ending its registrations ends its slave.
    EXPECT_CALL(*slave.fake->connection, Close()).Times(1);
    outcome.disposables->Dispose();
    // Verified right here, so the single Close has to come from the Dispose call above and not
    // from something destroyed at the end of the test.
    testing::Mock::VerifyAndClearExpectations(slave.fake->connection.get());
}

TEST_F(MasterSlaveMediaStreamBuilderTest, MasterDescriptionsThatDoNotMatchTheGroupAreRefused) {
    struct Case {
        std::string existingLocal;
        std::string existingRemote;
        std::string error;
    };
    // Each case changes one thing in the existing master. In the first, its second local section
    // is audio where the joining connection has video. In the second, the remote video source is
    // 3333 where the joining connection has 2222, so a differing source alone is enough for a
    // mismatch.
    const std::vector<Case> cases = {
        {Session(kUmbrellaId) + Section("audio", "0", "recvonly") + Section("audio", "1", "recvonly"), RemoteText(),
         "Local SDPs from old master and current PC don't match"},
        {LocalText(),
         Session(kUmbrellaId) + Section("audio", "0", "sendonly", 1111) + Section("video", "1", "sendonly", 3333),
         "Remote SDPs from old master and current PC don't match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // In the first round there is nothing to remove; in the second this takes out the master
        // of the first, without which registering the next under 42 would fail.
        manager_->RemovePeerConnection(kUmbrellaId);
        RegisterExistingMaster(c.existingLocal, c.existingRemote);
        InternalConnection slave(8, threading_);
        // The slave connection is available and the refusal comes from the comparison, so the
        // checks that follow show that it was neither given a description nor handed to the
        // router.
        connectionBuilders_->connections.push_back(slave.fake->connection);
        EXPECT_CALL(*existingRouter_, TryAddSlavePeerConnection(_, _)).Times(0);
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        const auto outcome = Build(*ConfiguredBuilder());
        EXPECT_FALSE(outcome.built);
        EXPECT_EQ(outcome.error, c.error);
        // The reason is expected in two places, the error returned to the caller and a logged
        // warning.
        EXPECT_TRUE(warnings.Contains(c.error));
        EXPECT_EQ(slave.local, nullptr) << "nothing is set on the slave";
        ::testing::Mock::VerifyAndClearExpectations(existingRouter_.get());
    }
}

// Failures after the slave was made, each with its reason.
TEST_F(MasterSlaveMediaStreamBuilderTest, SlaveSideFailures) {
    struct Case {
        const char* name;
        std::string local;
        // Runs after the master is registered and the slave is queued, so whatever it installs on
        // their mocks is the newest action and wins.
        std::function<void(MasterSlaveMediaStreamBuilderTest&, InternalConnection&)> prepare;
        std::string error;
        // Kept apart from error because the log can say more: for a failed description the caller
        // gets just the connection's error, while the warning also says which description was
        // being set.
        std::string warning;
        int routerCalls;
    };
    const std::vector<Case> cases = {
        {"two sockets", LocalText(),
         [](MasterSlaveMediaStreamBuilderTest& t, InternalConnection&) {
             auto other = std::make_shared<protocol::sdp::SdpMediaContainer>();
             // Adds a second key, for port 5001, to the map only. With socket_ that makes the two
             // unique sockets named in the message.
             t.collection_->containersBySocket[t.network_->CreateSocket(5001)].push_back(other);
         },
         "1 unique socket was expected, but we found [2]", "1 unique socket was expected, but we found [2]", 0},
        {"description error", LocalText(),
         [](MasterSlaveMediaStreamBuilderTest&, InternalConnection& slave) { slave.failDescriptions = true; },
         "PeerConnectionError[none]",
         "The error callback was invoked when setting local description with error: [PeerConnectionError[none]]", 0},
        {"master without its remote stream", LocalText(),
         [](MasterSlaveMediaStreamBuilderTest& t, InternalConnection&) {
             // Here the slave is accepted by the router first and the missing stream is noticed
             // afterwards, hence one router call in this case and none in the two before it.
             ON_CALL(*t.existingMasterConnection_.fake->connection, GetRemoteStreams())
                 .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{}));
         },
         "1 remote stream was expected for the master peer connection, but we found [0]",
         "1 remote stream was expected for the master peer connection, but we found [0]", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager_->RemovePeerConnection(kUmbrellaId);
        // The collection belongs to the fixture, so the extra socket of the first case would
        // otherwise make the later cases fail for the wrong reason.
        collection_->containersBySocket.clear();
        collection_->containersBySocket[socket_].push_back(std::make_shared<protocol::sdp::SdpMediaContainer>());
        RegisterExistingMaster(c.local);
        InternalConnection slave(8, threading_);
        connectionBuilders_->connections.push_back(slave.fake->connection);
        c.prepare(*this, slave);
        // No action is given, so calls fall through to the ON_CALL from the fixture's constructor
        // and the router accepts the slave.
        EXPECT_CALL(*existingRouter_, TryAddSlavePeerConnection(_, _)).Times(c.routerCalls);
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        const auto outcome = Build(*ConfiguredBuilder(c.local));
        EXPECT_FALSE(outcome.built);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_TRUE(warnings.Contains(c.warning));
        ::testing::Mock::VerifyAndClearExpectations(existingRouter_.get());
    }
}

// The slave shares the umbrella connection's own shared socket, the one whose demultiplexer reads
// the port the collection's socket sends from.
TEST_F(MasterSlaveMediaStreamBuilderTest, SlaveSharesTheUmbrellasOwnSharedSocket) {
    RegisterExistingMaster();
    InternalConnection slave(8, threading_);
    connectionBuilders_->connections.push_back(slave.fake->connection);
    // Uses port 5004 while the collection's socket is on 5000, so the two socket ids differ and
    // the checks can tell which one the slave was given.
    test::SharedSocketServices umbrellaSocket(5004);
    const auto builder = ConfiguredBuilder();
    builder->WithSharedSocketProxy(umbrellaSocket.proxy);

    const auto outcome = Build(*builder);
    ASSERT_TRUE(outcome.built) << outcome.error;
    ASSERT_EQ(connectionBuilders_->builders.size(), 1u);
    const auto& options = connectionBuilders_->builders[0]->options;
    ASSERT_NE(options, nullptr);
    // With a proxy its socket id is used. Without one, as in
    // FirstConnectionOfAGroupCreatesTheMaster, the options carry the id of the collection's
    // socket.
    EXPECT_EQ(options->socketId, umbrellaSocket.proxy->GetSocketId());
    EXPECT_NE(options->socketId, socket_->GetSocketId());
    EXPECT_EQ(options->dispatcherTag, server_->GetDispatcherTag());
}

TEST_F(MasterSlaveMediaStreamBuilderTest, SlaveThatCannotBeBuiltGivesTheBuildersReason) {
    RegisterExistingMaster();
    // Nothing was queued, so the connection builder fails, and its text is expected unchanged as
    // the error of the whole build.
    const auto outcome = Build(*ConfiguredBuilder());
    EXPECT_FALSE(outcome.built);
    EXPECT_EQ(outcome.error, "no connection for you");
}

// The first connection of a group: a slave and a master connection, the master registered under
// the connection's own id (not the one its attribute names), local streams on the master, ready
// callbacks once both connections reported. A second build for it is refused and its new master
// taken apart.
TEST_F(MasterSlaveMediaStreamBuilderTest, FirstConnectionOfAGroupCreatesTheMaster) {
    InternalConnection slave(8, threading_);
    InternalConnection masterConnection(9, threading_);
    // The order matters: the slave connection is asked for first, so builders[0] belongs to the
    // slave and builders[1] to the master in the checks below.
    connectionBuilders_->connections = {slave.fake->connection, masterConnection.fake->connection};
    std::vector<std::shared_ptr<IStreamOrigin>> origins;
    const auto remoteStream =
        mediaStreamFactory_->CreateMediaStreamFromSendingTracks(Description(RemoteText())->sdp, &origins);
    ON_CALL(*masterConnection.fake->connection, GetRemoteStreams())
        .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{remoteStream}));
    // The slave's own build gives it the remote stream of its one application section.
    std::shared_ptr<IMediaStream> slaveRemoteStream;
    ON_CALL(*slave.fake->connection, GetRemoteStreams()).WillByDefault(Invoke([&] {
        // Made on first use after the remote description is set, since its text comes from the
        // build itself, and then kept so that repeated calls return the same object. A call before
        // that would get a list with one null stream.
        if (!slaveRemoteStream && slave.remote) {
            std::vector<std::shared_ptr<IStreamOrigin>> unused;
            slaveRemoteStream = mediaStreamFactory_->CreateMediaStreamFromSendingTracks(slave.remote->sdp, &unused);
        }
        return std::vector<std::shared_ptr<IMediaStream>>{slaveRemoteStream};
    }));
    const auto localStream =
        mediaStreamFactory_->CreateMediaStreamFromSendingTracks(Description(RemoteText())->sdp, &origins);
    const auto builder = ConfiguredBuilder();
    // The same stream goes in twice to show that duplicates are kept: the master's builder reports
    // "ending streams 2" and the master connection ends up with two entries.
    builder->AddLocalMediaStream(localStream).AddLocalMediaStream(localStream);
    // Counted after the builder is configured, so the shares it holds are part of the baseline.
    // The builder is still alive at the second count, so any difference comes from the build.
    const auto socketUsesBefore = socket_.use_count();

    const auto outcome = Build(*builder);
    ASSERT_TRUE(outcome.built) << outcome.error;
    EXPECT_EQ(outcome.stream, remoteStream);
    ASSERT_EQ(connectionBuilders_->builders.size(), 2u);
    EXPECT_EQ(connectionBuilders_->builders[0]->calls,
              (std::vector<std::string>{"time series", "certificate", "socket options", "build"}));
    EXPECT_EQ(connectionBuilders_->builders[1]->calls,
              (std::vector<std::string>{"time series", "ending streams 2", "certificate", "socket options", "build"}));
    // Both run on the umbrella's server, where this build runs, and share the umbrella's socket: the
    // descriptions it sets complete, socket set-up included, before the calls return; the slave's
    // STUN user name joins the demultiplexer that reads the umbrella's port; and the connections'
    // timers and time series live on the thread that uses them.
    for (const auto& made : connectionBuilders_->builders) {
        ASSERT_NE(made->options, nullptr);
        EXPECT_EQ(made->options->dispatcherTag, server_->GetDispatcherTag());
        EXPECT_EQ(made->options->socketId, socket_->GetSocketId());
        EXPECT_FALSE(made->options->reuseSocket.has_value());
    }
    // The group's router works on the server, not on the umbrella's socket: a master that outlives
    // the umbrella (held by the group's other members) keeps no share of the umbrella's port.
    slave.collection.reset();
    EXPECT_EQ(socket_.use_count(), socketUsesBefore);

    std::shared_ptr<MasterPeerConnection> registered;
    // The new master is found under 7, the builder's id. The lookup under 42 below must fail,
    // although that is the id in the attribute.
    ASSERT_TRUE(manager_->TryGetMasterPeerConnectionByUmbrellaPeerConnection(kOwnId, &registered));
    EXPECT_EQ(registered->GetMasterPeerConnection(), masterConnection.fake->connection);
    EXPECT_FALSE(manager_->TryGetMasterPeerConnectionByUmbrellaPeerConnection(kUmbrellaId, &registered));
    EXPECT_EQ(masterConnection.added, (std::vector<std::shared_ptr<IMediaStream>>{localStream, localStream}));

    // The master connection holds the master descriptions, with every section and no transport.
    ASSERT_NE(masterConnection.local, nullptr);
    ASSERT_NE(masterConnection.remote, nullptr);
    // Two sections, audio and video, against the slave's single one checked below.
    EXPECT_EQ(masterConnection.local->sdp->GetSdpMedias().size(), 2u);
    EXPECT_EQ(masterConnection.collection, collection_) << "the master gets the builder's collection";
    ASSERT_EQ(slave.local->sdp->GetSdpMedias().size(), 1u);

    // Master mode: each callback once, when the second connection reported.
    ASSERT_EQ(masterConnection.receiveListeners.size(), 1u);
    ASSERT_EQ(slave.receiveListeners.size(), 1u);
    // One report is not enough: the counter stays 0 after the master connection and becomes 1 when
    // the slave has reported too. For the send event a third report, from the master again, leaves
    // the count at 1.
    masterConnection.receiveListeners[0]();
    EXPECT_EQ(readyToReceive_, 0);
    slave.receiveListeners[0]();
    EXPECT_EQ(readyToReceive_, 1);
    masterConnection.sendListeners[0]();
    slave.sendListeners[0]();
    masterConnection.sendListeners[0]();
    EXPECT_EQ(pipelineInitialized_, 1);

    // The attribute's 42 is still not registered, so this build also makes a slave and a master of
    // its own. It is refused because 7 is taken, and what it made has to be cleaned up without
    // touching the first master.
    InternalConnection secondSlave(10, threading_);
    InternalConnection secondMaster(11, threading_);
    connectionBuilders_->connections = {secondSlave.fake->connection, secondMaster.fake->connection};
    // Given a remote stream, so that a missing one cannot be the reason for the refusal.
    ON_CALL(*secondMaster.fake->connection, GetRemoteStreams())
        .WillByDefault(Return(std::vector<std::shared_ptr<IMediaStream>>{remoteStream}));
    tavrin::test::ExpectedDebugAssertions expected;
    const auto again = Build(*ConfiguredBuilder());
    EXPECT_FALSE(again.built);
    EXPECT_EQ(again.error,
              "Attempting to create a master peer connection for peer connection id [7], but it already exists");
    EXPECT_EQ(secondMaster.fake->Cleanups(), 1) << "the refused master is taken apart";
    EXPECT_EQ(masterConnection.fake->Cleanups(), 0);
    // Looked up again to show that the failed attempt did not replace the entry.
    ASSERT_TRUE(manager_->TryGetMasterPeerConnectionByUmbrellaPeerConnection(kOwnId, &registered));
    EXPECT_EQ(registered->GetMasterPeerConnection(), masterConnection.fake->connection);
    // Removing the entry takes the whole group apart: the clean-up count of the first master
    // connection goes from 0 to 1, and its slave is cleaned up as well.
    manager_->RemovePeerConnection(kOwnId);
    EXPECT_EQ(masterConnection.fake->Cleanups(), 1);
    EXPECT_EQ(slave.fake->Cleanups(), 1);
}

// A connection that completes a description on its own thread after the call returned: the
// build waits for it, and the late callback writes only into state it shares.
TEST_F(MasterSlaveMediaStreamBuilderTest, DescriptionCompletedLaterOnAnotherThread) {
    RegisterExistingMaster();
    InternalConnection slave(8, threading_);
    // Applies to the local and the remote description, so the build has to wait for each of them,
    // about 20 milliseconds at a time.
    slave.completeLater = true;
    connectionBuilders_->connections.push_back(slave.fake->connection);
    // The builder is a temporary and is gone after this statement, while the slave joins its
    // threads only at the end of the test.
    const auto outcome = Build(*ConfiguredBuilder());
    EXPECT_TRUE(outcome.built) << outcome.error;
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
