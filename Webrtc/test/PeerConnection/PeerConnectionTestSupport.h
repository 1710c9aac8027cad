/*
 * Sets up an RtcPeerConnection from real services and hand-written fakes, so that a test can drive
 * it and see what it asked of its collaborators. PeerConnectionServices owns the parts, and its
 * Create hands them to TryCreateRtcPeerConnection. The fakes record calls in public fields and
 * answer with what the test has put there, so those answers have to be set before the connection
 * asks. Tests raise ICE changes through FakeIceAgent, run the callbacks stored by
 * FakeMediaStreamBuilder, and collect the results of asynchronous operations in Outcome. Callbacks
 * and factories point back into these objects, which therefore have to outlive the connection.
 */
#pragma once

#include "../SharedSocketTestConnection.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "RtcPeerConnection.h"

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunPasswordManagersBySocketId.h"
#include "Webrtc/IRemoteCandidateRegistry.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcOfferOptions.h"

#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "WebrtcTest/StreamTestServices.h"

#include <boost/uuid/random_generator.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// Only the digest has content. The certificate and the key are null, so this serves code that
// describes the certificate, not code that performs a handshake with it.
class FakeCertificate : public crypto::ITlsCertificateAndRsaKey {
public:
    std::shared_ptr<const crypto::ITlsCertificate> GetTlsCertificate() const override { return nullptr; }
    std::shared_ptr<const crypto::IRsaKey> GetRsaKey() const override { return nullptr; }
    // Returns a reference into this object, so the caller must keep the certificate alive while it
    // uses the digest.
    const std::vector<unsigned char>& GetCertificateMessageDigest() const override { return digest_; }

private:
    // 0x0A is below 0x10, so hexadecimal text that drops leading zeros would show up as A instead
    // of 0A.
    const std::vector<unsigned char> digest_{0x0A, 0xFF, 0x10};
};

// Only the local certificate is read by the connection.
class FakeDtlsContextManager : public protocol::dtls::IDtlsContextManager {
public:
    void Initialize(const std::shared_ptr<protocol::dtls::IDtlsSessionDescription>&) override {}
    std::unique_ptr<disposable::IDisposable> AddContext(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        const std::shared_ptr<const protocol::dtls::DtlsSrtpKeyingMaterial>&,
        const std::shared_ptr<const crypto::TlsCertificateManager>&, std::vector<std::string>&&,
        std::string&&) override {
        // No context is stored, and the caller gets a null registration instead of a disposable.
        return nullptr;
    }
    void RemoveContext(const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {}
    void ReportHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                const std::string&) override {}
    bool TryGetDtlsContextInformations(
        std::vector<std::shared_ptr<protocol::dtls::DtlsContextInformation>>*) const override {
        // Reports that there is nothing to list and leaves the output vector as it was.
        return false;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeCompleteHandler(
        protocol::dtls::IceComponentId, const HandshakeCompleteListenerType&) override {
        // The handler is dropped, so a handshake completion is never reported through this fake.
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeFailedHandler(
        const HandshakeFailedListenerType&) override {
        return nullptr;
    }
    std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> GetDtlsHandshakeExpectedFuture() const override {
        return nullptr;
    }
    std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> GetTlsCertificateAndRsaKey() const override {
        return certificate_;
    }

private:
    // Made once per manager, so repeated calls to the getter return the same certificate object.
    const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> certificate_ = std::make_shared<FakeCertificate>();
};

// An ICE agent whose states, events and answers the test sets.
class FakeIceAgent : public IIceAgent {
public:
    // Connection state and gathering state have the same handler type but separate events, so a
    // listener of one is not called for the other.
    explicit FakeIceAgent(const std::shared_ptr<const event::EventHandlerFactory>& events)
        : candidateEvent_(events->CreateEventHandler<IceCandidateEventHandler>()),
          connectionStateEvent_(events->CreateEventHandler<StateEventHandler>()),
          gatheringStateEvent_(events->CreateEventHandler<StateEventHandler>()) {}

    void UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) override { configuration_ = configuration; }
    bool AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                         std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>* out) override {
        // Counted before the candidate is parsed, so refused candidates are included.
        ++addedCandidates;
        // Until the test sets parse, candidates are refused and *out is left alone.
        if (!parse) {
            return false;
        }
        *out = parse(candidate->candidate);
        // A parser that returns null refuses the candidate as well, but in that case *out has been
        // overwritten with null.
        return *out != nullptr;
    }
    const LocalCandidateList& GetLocalIceCandidates() const override { return localCandidates; }
    RtcIceGatheringStateType GetIceGatheringState() const override { return gatheringState; }
    // Stores the state without raising the event. A test that wants listeners to hear of a change
    // calls SetGatheringState instead.
    void SetIceGatheringState(RtcIceGatheringStateType state) override { gatheringState = state; }
    RtcIceConnectionStateType GetIceConnectionState() const override { return connectionState; }
    std::shared_ptr<protocol::stun::StunConnectionCollection> GetStunConnectionCollection() const override {
        return nullptr;
    }
    std::shared_ptr<RtcConfiguration> GetConfiguration() const override { return configuration_; }
    void Close() override {
        // Closing twice raises the event once. SetConnectionState stores kClosed before it
        // triggers, so a listener that calls Close again also stops here.
        if (connectionState != RtcIceConnectionStateType::kClosed) {
            SetConnectionState(RtcIceConnectionStateType::kClosed);
        }
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnIceCandidateHandler(
        const IceCandidateEventHandler::InternalDelegateType& handler) override {
        return candidateEvent_->AddListener(handler, "test");
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnIceConnectionStateChangeHandler(
        const StateEventHandler::InternalDelegateType& handler) override {
        return connectionStateEvent_->AddListener(handler, "test");
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnIceGatheringStateChangeHandler(
        const StateEventHandler::InternalDelegateType& handler) override {
        return gatheringStateEvent_->AddListener(handler, "test");
    }
    std::shared_ptr<protocol::dtls::IDtlsContextManager> GetDtlsContextManager() const override { return dtls_; }
    std::shared_ptr<network::ISocketManager> GetSocketManager() const override { return nullptr; }
    std::shared_ptr<SocketRegistry> GetSocketRegistry() const override { return nullptr; }
    std::shared_ptr<network::IServer> GetServer() const override { return nullptr; }
    std::shared_ptr<const WebrtcManagersBySocketId> GetWebrtcManagersBySocketId() const override { return nullptr; }
    bool TryProvideMediaAndSocketsCollection(const std::shared_ptr<const network::IIpAddressFilter>& filter,
                                             const protocol::sdp::SdpMediaAndSocketsCollection& collection) override {
        // Counted even when acceptSockets is false, so a test can tell a refused attempt from one
        // that was never made.
        ++provisions;
        // Keeps the number of sections instead of the collection, which arrives by reference and
        // belongs to the caller.
        providedSections = collection.mediaAndSockets.size();
        lastFilter = filter;
        return acceptSockets;
    }
    std::unique_ptr<disposable::IDisposable> InitializeDtlsContextManager(
        const std::shared_ptr<const protocol::dtls::IDtlsSessionDescription>&) override {
        return nullptr;
    }

    void SetConnectionState(RtcIceConnectionStateType state) {
        // The state is stored before the event is raised, so a listener that calls
        // GetIceConnectionState sees the new value.
        connectionState = state;
        connectionStateEvent_->Trigger(self.lock());
    }
    // Plays the discovery of one host candidate, with mid "0" and line index 0. Repeated calls add
    // the same text again as a new object, and the newest stands first in the list.
    void AddLocalCandidate() {
        auto candidate = std::make_shared<RtcIceCandidate>("candidate:1 1 udp 1 192.0.2.1 5000 typ host",
                                                           std::string("0"), uint16_t{0});
        // A copy of the pointer goes into the list because candidate is needed again for the
        // event. The list is filled first, so listeners already find the candidate in
        // GetLocalIceCandidates.
        localCandidates.PushFront(std::shared_ptr<RtcIceCandidate>(candidate));
        candidateEvent_->Trigger(std::make_shared<RtcPeerConnectionIceEvent>(RTCPeerConnectionIceEventInit{candidate}),
                                 self.lock());
    }
    void SetGatheringState(RtcIceGatheringStateType state) {
        gatheringState = state;
        gatheringStateEvent_->Trigger(self.lock());
    }

    // The events pass the agent as their sender, and this is where they get it. Whoever makes the
    // agent has to set it, as Create does, or listeners receive null. It is weak because a strong
    // pointer to itself would keep the agent alive for good.
    std::weak_ptr<FakeIceAgent> self;
    // The answer of TryProvideMediaAndSocketsCollection. Set it to false to play an agent that
    // refuses the sockets.
    bool acceptSockets = true;
    int provisions = 0;
    std::size_t providedSections = 0;
    int addedCandidates = 0;
    std::shared_ptr<const network::IIpAddressFilter> lastFilter;
    // Turns the candidate's text into the parsed value that AddIceCandidate hands out. When empty,
    // or when it returns null, the candidate is refused.
    std::function<std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>(const std::string&)> parse;
    RtcIceGatheringStateType gatheringState = RtcIceGatheringStateType::kNew;
    RtcIceConnectionStateType connectionState = RtcIceConnectionStateType::kNew;
    LocalCandidateList localCandidates;

private:
    const std::shared_ptr<IceCandidateEventHandler> candidateEvent_;
    const std::shared_ptr<StateEventHandler> connectionStateEvent_;
    const std::shared_ptr<StateEventHandler> gatheringStateEvent_;
    const std::shared_ptr<protocol::dtls::IDtlsContextManager> dtls_ = std::make_shared<FakeDtlsContextManager>();
    // Null until UpdateIce is called.
    std::shared_ptr<RtcConfiguration> configuration_;
};

// Records what the connection configures and builds what the test asks for.
class FakeMediaStreamBuilder : public IMediaStreamBuilder {
public:
    // As with the other setters, the call is logged through Note. Arguments that tests look at are
    // kept in fields, and the rest are dropped with only the name logged.
    IMediaStreamBuilder& WithLocalSdp(const std::shared_ptr<RtcSessionDescription>& value) override {
        localSdp = value;
        return Note("WithLocalSdp");
    }
    IMediaStreamBuilder& WithRemoteSdp(const std::shared_ptr<RtcSessionDescription>& value) override {
        remoteSdp = value;
        return Note("WithRemoteSdp");
    }
    IMediaStreamBuilder& WithSdpMediaAndSocketsCollection(
        const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& value) override {
        collection = value;
        return Note("WithSdpMediaAndSocketsCollection");
    }
    IMediaStreamBuilder& WithSharedSocketProxy(const std::shared_ptr<SharedSocketProxy>&) override {
        return Note("WithSharedSocketProxy");
    }
    IMediaStreamBuilder& WithTimerFactory(const std::shared_ptr<network::ITimerFactory>&) override {
        return Note("WithTimerFactory");
    }
    IMediaStreamBuilder& WithThreadSafeDispatcher(const std::shared_ptr<threading::ThreadsafeDispatcher>&) override {
        return Note("WithThreadSafeDispatcher");
    }
    IMediaStreamBuilder& WithRtpTimeSeriesBuilderFactory(
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&) override {
        return Note("WithRtpTimeSeriesBuilderFactory");
    }
    IMediaStreamBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&) override {
        return Note("WithTimeSeriesBuilderFactory");
    }
    IMediaStreamBuilder& WithStunUsernameRegistry(const std::shared_ptr<StunUsernameRegistry>&) override {
        return Note("WithStunUsernameRegistry");
    }
    // The callback is stored and not run here. The test calls pipelineInitialized itself to play
    // the moment the pipeline is ready, and the three ready callbacks below work the same way.
    IMediaStreamBuilder& WithRtpPipelineInitializedCallback(const std::function<void()>& callback) override {
        pipelineInitialized = callback;
        return Note("WithRtpPipelineInitializedCallback");
    }
    IMediaStreamBuilder& WithReadyToReceiveRtpPacketsCallback(const std::function<void()>& callback) override {
        readyToReceiveRtp = callback;
        return Note("WithReadyToReceiveRtpPacketsCallback");
    }
    IMediaStreamBuilder& WithReadyToSendRtcpPacketsCallback(const std::function<void()>& callback) override {
        readyToSendRtcp = callback;
        return Note("WithReadyToSendRtcpPacketsCallback");
    }
    IMediaStreamBuilder& WithReadyToReceiveRtcpPacketsCallback(
        const std::function<void(const network::SocketId&)>& callback) override {
        readyToReceiveRtcp = callback;
        return Note("WithReadyToReceiveRtcpPacketsCallback");
    }
    IMediaStreamBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>&) override { return Note("WithIceAgent"); }
    IMediaStreamBuilder& WithIpAddressFilter(const std::shared_ptr<const network::IIpAddressFilter>&) override {
        return Note("WithIpAddressFilter");
    }
    // Adds to the list, so several calls keep their streams in call order, whereas the setters
    // above overwrite the earlier value.
    IMediaStreamBuilder& AddLocalMediaStream(const std::shared_ptr<IMediaStream>& stream) override {
        localStreams.push_back(stream);
        return Note("AddLocalMediaStream");
    }
    IMediaStreamBuilder& WithPeerConnectionId(const std::uint64_t&) override { return Note("WithPeerConnectionId"); }
    IMediaStreamBuilder& WithWebrtcManagersBySocketId(const std::shared_ptr<const WebrtcManagersBySocketId>&) override {
        return Note("WithWebrtcManagersBySocketId");
    }
    IMediaStreamBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>&) override {
        return Note("WithSteamEndingStreams");
    }
    IMediaStreamBuilder& WithFinalPayloadFilters(const PayloadFilterList&) override {
        return Note("WithFinalPayloadFilters");
    }
    // Succeeds each time. Its entry in calls lets a test check which settings were made before it.
    bool InitializeFromSockets() override {
        Note("InitializeFromSockets");
        return true;
    }
    // Answers in a fixed order: buildThrows wins over buildResult, and the outputs for a stream
    // are written only when neither stops the build. Being const, it cannot call Note, so it
    // leaves no entry in calls and is counted in builds instead.
    bool TryBuildMediaStream(std::shared_ptr<IMediaStream>* mediaStream,
                             boost::optional<std::shared_ptr<IMediaStream>>* second,
                             std::unique_ptr<disposable::DisposableList>* disposables,
                             std::string* errorMessage) const override {
        // Counted first, so builds that throw or fail are included.
        ++builds;
        if (buildThrows) {
            throw std::runtime_error("a failed check");
        }
        // A failed build writes the message and nothing else, leaving the stream outputs as the
        // caller set them.
        if (!buildResult) {
            *errorMessage = "Error setting up streams from remote sdp";
            return false;
        }
        *mediaStream = remoteStream;
        // Without a second stream the optional is not assigned. Assigning a null pointer would
        // make it engaged, which a caller could take for a stream.
        if (secondStream) {
            *second = secondStream;
        }
        // The disposable is moved out, so only the first successful build hands it over. Later
        // builds find it null and leave *disposables untouched.
        if (buildDisposable) {
            *disposables = std::make_unique<disposable::DisposableList>();
            (*disposables)->AddDisposable(std::move(buildDisposable));
        }
        return true;
    }

    // Logs the call and returns the builder, which lets each setter finish in one line and still
    // be chained.
    IMediaStreamBuilder& Note(const std::string& call) {
        calls.push_back(call);
        return *this;
    }

    // Set by the factory to tell which of its two create methods made this builder.
    bool masterSlave = false;
    std::vector<std::string> calls;
    std::shared_ptr<RtcSessionDescription> localSdp;
    std::shared_ptr<RtcSessionDescription> remoteSdp;
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> collection;
    // Empty until the connection has set it, and calling an empty std::function throws
    // std::bad_function_call. The same holds for the three callbacks below.
    std::function<void()> pipelineInitialized;
    std::function<void()> readyToReceiveRtp;
    std::function<void()> readyToSendRtcp;
    std::function<void(const network::SocketId&)> readyToReceiveRtcp;
    std::vector<std::shared_ptr<IMediaStream>> localStreams;
    bool buildResult = true;
    // A failed check of the real builder throws.
    bool buildThrows = false;
    // Null unless the test sets it, in which case a successful build still hands out a null
    // stream.
    std::shared_ptr<IMediaStream> remoteStream;
    std::shared_ptr<IMediaStream> secondStream;
    // Mutable because the const TryBuildMediaStream moves it out.
    mutable std::unique_ptr<disposable::IDisposable> buildDisposable;
    mutable int builds = 0;
};

// Both create methods go through Next and differ only in the masterSlave flag, so a test can check
// which kind of builder the connection chose.
class FakeMediaStreamBuilderFactory : public IMediaStreamBuilderFactory {
public:
    std::shared_ptr<IMediaStreamBuilder> CreateWebrtcMediaStreamBuilder() const override { return Next(false); }
    std::shared_ptr<IMediaStreamBuilder> CreateMasterSlaveMediaStreamBuilder(
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>&) const override {
        return Next(true);
    }

    std::shared_ptr<FakeMediaStreamBuilder> Next(bool masterSlave) const {
        auto builder = std::make_shared<FakeMediaStreamBuilder>();
        builder->masterSlave = masterSlave;
        // Runs before the connection gets the builder, so the results set here apply from the
        // first build. The masterSlave flag is already set, and the hook may answer differently
        // for each kind.
        if (configure) {
            configure(*builder);
        }
        // The factory keeps a strong pointer, so the test can still read the log and run the
        // callbacks after the connection has let go of the builder.
        made.push_back(builder);
        return builder;
    }

    // Called for each new builder. It has no effect on builders that already exist, so set it
    // before the step that makes them.
    std::function<void(FakeMediaStreamBuilder&)> configure;
    mutable std::vector<std::shared_ptr<FakeMediaStreamBuilder>> made;
};

// Records only candidates registered one at a time. The bulk registration is ignored, and attempts
// through TryRegisterRemoteCandidate are turned down.
class FakeRemoteCandidateRegistry : public IRemoteCandidateRegistry {
public:
    void RegisterRemoteCandidates(const std::vector<protocol::sdp::SdpMediaAndCandidates>&,
                                  const std::vector<protocol::sdp::SdpMediaAndIceCredentials>&,
                                  const protocol::sdp::SdpMediaAndSocketsCollection&,
                                  const std::shared_ptr<const WebrtcManagersBySocketId>&) const override {}
    void RegisterRemoteCandidate(const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>& candidate,
                                 bool remoteRtcpMux, const protocol::sdp::SdpMediaAndIceCredentials& remote,
                                 const protocol::sdp::SdpMediaAndIceCredentials& local,
                                 const protocol::sdp::SdpMediaAndSockets& sockets,
                                 const std::shared_ptr<const WebrtcManagersBySocketId>&) const override {
        // The credentials are copied out of the arguments, which come by reference, so the record
        // can still be read after the call. From the sockets only the container is kept.
        registered.push_back({candidate, remoteRtcpMux, remote.credentials, local.credentials, sockets.container});
    }
    bool TryRegisterRemoteCandidate(const protocol::sdp::IceCredentials&, const protocol::sdp::ConnectionInformation&,
                                    const std::shared_ptr<network::ISocketReaderWriter>&,
                                    const std::shared_ptr<const WebrtcManagersBySocketId>&,
                                    std::unique_ptr<disposable::IDisposable>*) const override {
        // Refuses without writing the disposable output.
        return false;
    }

    struct Registration {
        std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue> candidate;
        bool rtcpMux;
        protocol::sdp::IceCredentials remote;
        protocol::sdp::IceCredentials local;
        std::shared_ptr<protocol::sdp::SdpMediaContainer> container;
    };
    // In call order. Mutable because the registration methods of the interface are const.
    mutable std::vector<Registration> registered;
};

// Leaves each removal pending: the caller gets a future that stays open until the test completes
// promise. That allows checks both before and after the removal finishes.
class FakeMasterRemover : public master::IMasterPeerConnectionRemover {
public:
    explicit FakeMasterRemover(std::shared_ptr<const threading::FutureFactory> futures)
        : futures_(std::move(futures)) {}

    std::shared_ptr<threading::IFuture<void>> RemovePeerConnection(std::uint64_t id) override {
        removed.push_back(id);
        // A second removal replaces the promise, so a test that wants to complete the first one
        // has to copy the pointer beforehand.
        promise = futures_->CreatePromise<void>("removal");
        return promise->GetFuture();
    }

    std::vector<std::uint64_t> removed;
    // Null until the first RemovePeerConnection.
    std::shared_ptr<threading::IPromise<void>> promise;

private:
    const std::shared_ptr<const threading::FutureFactory> futures_;
};

// Hands out a new builder from the fixture on each call and counts the calls, which shows how
// often the connection started a description.
class CountingSdpBuilderFactory : public RtcPeerConnection::WebrtcSdpBuilderFactory {
public:
    explicit CountingSdpBuilderFactory(const WebrtcSdpBuilderFixture& fixture) : fixture_(fixture) {}
    std::shared_ptr<WebrtcSdpBuilder> Create() const override {
        ++created;
        return fixture_.NewBuilder();
    }
    mutable int created = 0;

private:
    // Held by reference, so the fixture must outlive the factory. In PeerConnectionServices it
    // does, being declared earlier and so destroyed later.
    const WebrtcSdpBuilderFixture& fixture_;
};

// One connection over a shared socket on a fake socket (port 5000), with fakes for the ICE agent,
// the media-stream builders, the candidate registry and the master/slave registry.
struct PeerConnectionServices {
    // This is 2^32 + 5, so an id cut to 32 bits somewhere on the way would turn into 5 and be
    // noticed.
    static constexpr RtcPeerConnection::RtcPeerConnectionIdType kId = 4294967301ull;

    // The statistics series and the shared socket end their registrations through their dispatchers.
    ~PeerConnectionServices() {
        // The destructor body runs before any member is destroyed, so the queued work still finds
        // the objects it refers to.
        shared.socket->dispatcher.RunAll();
        registryDispatcher->RunAll();
    }

    // Makes a connection from the current fields, so endingStreams, decorator and any replaced
    // service must be set before the call. Each call with an agent puts a new one in iceAgent, and
    // a test with several connections has to keep the earlier agents itself. With false the
    // connection gets no agent and the field stays as it was.
    std::shared_ptr<RtcPeerConnection> Create(bool withIceAgent = true) {
        if (withIceAgent) {
            iceAgent = std::make_shared<FakeIceAgent>(streams.eventHandlerFactory);
            // Without this the agent's events would carry a null sender.
            iceAgent->self = iceAgent;
        }
        std::shared_ptr<RtcPeerConnection> connection;
        // A marker text: the check after the call proves that a successful creation does not write
        // to the error output.
        std::string error = "untouched";
        // EXPECT is used because the fatal ASSERT macros need a function returning void. After a
        // failure the code goes on, and the caller may receive a null connection.
        EXPECT_TRUE(RtcPeerConnection::TryCreateRtcPeerConnection(
            kId, endingStreams, candidates, nullptr, nullptr, decorators, sdpBuilders, builders, effectiveStreams,
            usernames, verifier, evaluator, registry,
            std::make_shared<const statistics::TimeSeriesBuilderFactory>(clock, registry,
                                                                         "pc" + std::to_string(++created)),
            nullptr, managers, master, mediaStreams, nullptr, shared.threading.dispatcherFactory, observables,
            shared.threading.futureFactory, streams.eventHandlerFactory, streams.disposableFactory,
            withIceAgent ? iceAgent : nullptr, boost::none, decorator, 7, shared.proxy, logger,
            streams.disposableFactory->CreateAllDisposable([this] { ++extraDisposals; }), &connection, &error));
        EXPECT_EQ(error, "untouched");
        return connection;
    }

    // Parses the text through the stream services, so tests can write descriptions as plain SDP.
    std::shared_ptr<RtcSessionDescription> Description(RtcSdpType type, const std::string& text) const {
        auto description = std::make_shared<RtcSessionDescription>();
        description->type = type;
        description->sdp = streams.Read(text);
        return description;
    }

    // Builds a local stream with one opus audio track for each ssrc. Without ssrcs the stream has
    // no tracks.
    std::shared_ptr<IMediaStream> NewStream(const std::vector<uint32_t>& ssrcs = {}) {
        auto stream = std::make_shared<MediaStream>(uuids, streams.eventHandlerFactory, streams.disposableFactory,
                                                    boost::uuids::random_generator()());
        for (const auto ssrc : ssrcs) {
            // The track's origin comes from a one-section, send-only SDP. For ssrc 777 its last
            // line reads "a=ssrc:777 cname:local-cname".
            const auto origin = streams.streamManager->CreateStream(
                streams.Read(StreamTestServices::SessionLines() +
                             "m=audio 9 RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\n" +
                             "a=ssrc:" + std::to_string(ssrc) + " cname:local-cname\n"));
            // Keeps the origin for the test to use. Origins from successive calls follow one
            // another in this one list, in the order of the ssrcs given.
            origins.push_back(origin);
            stream->AddTrack(MediaStreamTrack::CreateMediaStreamTrack(uuids, streams.eventHandlerFactory,
                                                                      boost::uuids::random_generator()(), origin));
        }
        return stream;
    }

    // Members are initialised in the order they are declared, and later ones use streams, shared,
    // sdpFixture, logger, clock and registry in their initialisers. Moving one of these below its
    // users would read an object that has not been constructed. Destruction runs the other way, so
    // streams goes last.
    StreamTestServices streams;
    SharedSocketServices shared;
    WebrtcSdpBuilderFixture sdpFixture;
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("PeerConnectionTest", boost::none, false);
    // Null until Create is called with an agent.
    std::shared_ptr<FakeIceAgent> iceAgent;
    std::shared_ptr<FakeMediaStreamBuilderFactory> builders = std::make_shared<FakeMediaStreamBuilderFactory>();
    std::shared_ptr<FakeRemoteCandidateRegistry> candidates = std::make_shared<FakeRemoteCandidateRegistry>();
    std::shared_ptr<FakeMasterRemover> master = std::make_shared<FakeMasterRemover>(shared.threading.futureFactory);
    std::shared_ptr<CountingSdpBuilderFactory> sdpBuilders = std::make_shared<CountingSdpBuilderFactory>(sdpFixture);
    std::shared_ptr<StunUsernameRegistry> usernames = std::make_shared<StunUsernameRegistry>();
    std::shared_ptr<const protocol::sdp::SdpVerifier> verifier = std::make_shared<protocol::sdp::SdpVerifier>(logger);
    std::shared_ptr<const SdpEvaluator> evaluator =
        std::make_shared<SdpEvaluator>(sdpFixture.objects.sdpBuilderFactory, logger);
    std::shared_ptr<environment::ITimeProvider> clock = std::make_shared<environment::TimeProvider>();
    // The registry's work goes to this dispatcher, separate from the socket's, and the destructor
    // drains both.
    std::shared_ptr<ManualDispatcher> registryDispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<statistics::TimeSeriesRegistry> registry = std::make_shared<statistics::TimeSeriesRegistry>(
        registryDispatcher, shared.threading.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(shared.threading.disposableFactory,
                                                                                  shared.threading.dispatcherFactory));
    // Carries the bare prefix "pc". Create does not use it and makes a numbered factory for each
    // connection instead.
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeries =
        std::make_shared<const statistics::TimeSeriesBuilderFactory>(clock, registry, "pc");
    // Only the password managers are given, and they come from the same fixture that makes the SDP
    // builders. The other managers are null.
    std::shared_ptr<WebrtcManagersBySocketId> managers =
        std::make_shared<WebrtcManagersBySocketId>(sdpFixture.passwordManagers, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Of the four factories only the one that updates statistics is present; the others are null.
    std::shared_ptr<const WebrtcSocketDecoratorFactories> decorators =
        std::make_shared<WebrtcSocketDecoratorFactories>(WebrtcSocketDecoratorFactories{
            nullptr,
            std::make_shared<StatisticsUpdatingSocketDecoratorFactory>(StatisticsUpdatingSocketDecoratorFactory{
                std::make_shared<statistics::PointFactory>(clock), logger, streams.eventHandlerFactory}),
            nullptr, nullptr});
    std::shared_ptr<observable::ObservableFactory> observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(streams.disposableFactory), streams.disposableFactory);
    // Uses the same stream manager as NewStream, so streams made on either path belong to one
    // manager.
    std::shared_ptr<const MediaStreamFactory> mediaStreams = std::make_shared<MediaStreamFactory>(
        streams.streamManager, sdpFixture.NewBuilder(), sdpFixture.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), streams.eventHandlerFactory, streams.disposableFactory);
    std::shared_ptr<const EffectiveLocalStreamFactory> effectiveStreams = std::make_shared<EffectiveLocalStreamFactory>(
        nullptr, mediaStreams, streams.subscriptionFactory, streams.eventHandlerFactory, streams.disposableFactory);
    // Passed on by Create. While it is unset, the connection gets an empty optional, which differs
    // from an empty list.
    boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>> endingStreams;
    boost::optional<std::shared_ptr<IMediaStreamDecorator>> decorator;
    std::shared_ptr<random::UuidGenerator> uuids = std::make_shared<random::UuidGenerator>();
    std::vector<std::shared_ptr<IStreamOrigin>> origins;
    // Goes up when the additional disposable given to a connection is disposed. That disposable
    // captures this object, so a connection must not be disposed after the services are gone.
    int extraDisposals = 0;
    // Numbers the connections, so their statistics get the prefixes pc1, pc2 and so on in the
    // shared registry instead of one common name.
    int created = 0;
};

// What one asynchronous operation reported.
struct Outcome {
    // Counters instead of flags, so a callback that runs twice, or a success followed by an error,
    // can be seen.
    int successes = 0;
    int errors = 0;
    std::shared_ptr<RtcSessionDescription> description;
    std::shared_ptr<PeerConnectionError> error;

    IRtcPeerConnection::RtcPeerConnectionSuccessCallback OnSuccess() {
        return [this](const std::shared_ptr<IRtcPeerConnection>&) { ++successes; };
    }
    // Counts as a success like OnSuccess and also keeps the description. If it runs more than
    // once, the last description stays.
    IRtcPeerConnection::RtcSessionDescriptionCallback OnDescription() {
        return [this](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<RtcSessionDescription>& d) {
            ++successes;
            description = d;
        };
    }
    // Hand this to the operation together with one of the success callbacks; then successes +
    // errors is 1 once it has reported exactly once.
    IRtcPeerConnection::RtcPeerConnectionErrorCallback OnError() {
        return [this](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<PeerConnectionError>& e) {
            ++errors;
            error = e;
        };
    }
    // Can be compared even when no error came, because the placeholder avoids reading through a
    // null pointer.
    std::string Message() const { return error ? error->message : std::string("<no error>"); }
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
