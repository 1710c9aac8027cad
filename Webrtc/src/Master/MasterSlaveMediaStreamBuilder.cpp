/*
 * Builds the media stream of one umbrella connection from its local and remote descriptions, in
 * one of two ways. If the first application section of the local description is sendrecv, a WebRTC
 * media stream builder does the work; otherwise both descriptions are split into a master and a
 * slave part, each carried by an internal peer connection. Every such build makes its own slave,
 * while a master already registered under the id in the master/slave attribute is shared. The
 * setters only store their input, so they must run before TryBuildMediaStream, which checks it and
 * blocks while descriptions are being set.
 */
#include "Webrtc/Master/MasterSlaveMediaStreamBuilder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "PeerConnectionErrorText.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "SharedSocketProxy.h"
#include "Webrtc/IIceAgent.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/Master/ReadyCountdown.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/RtcSocketOptions.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpSendRecvType;

// How long a description may take when the connection completes it on its own thread.
constexpr std::chrono::seconds kDescriptionBudget{10};

// The outcome of one description request, shared with its callbacks: a callback that comes after
// the request gave up writes here and nowhere else.
struct DescriptionOutcome {
    // Guards done, succeeded and error, which the callbacks may write on another thread than the
    // one that waits.
    std::mutex mutex;
    std::condition_variable settled;
    // Set by whichever callback comes first; later ones see it and leave the result as it is.
    bool done = false;
    bool succeeded = false;
    // Filled by an error callback only. After a timeout it is still empty, so AwaitOutcome words
    // that message itself.
    std::string error;
};

// Copies the description and swaps the SDP in the copy. The original must keep the full SDP of the
// umbrella connection, because later steps of the build still read the master/slave attribute and
// the send/receive type from it.
std::shared_ptr<RtcSessionDescription> WithSdp(const std::shared_ptr<RtcSessionDescription>& description,
                                               const std::shared_ptr<protocol::sdp::Sdp>& sdp) {
    auto derived = std::make_shared<RtcSessionDescription>(*description);
    derived->sdp = sdp;
    return derived;
}

// The first of sendonly, recvonly, sendrecv and inactive that the section has.
bool TryGetSectionSendRecvType(const protocol::sdp::SdpMedia& media, SdpSendRecvType* type) {
    for (const auto candidate : {SdpSendRecvType::kSendOnly, SdpSendRecvType::kRecvOnly, SdpSendRecvType::kSendRecv,
                                 SdpSendRecvType::kInactive}) {
        // The cast needs each of these SdpSendRecvType values to equal the attribute type of the
        // same meaning; a change to either enumeration must keep them aligned.
        if (media.ContainsAttributeLines(static_cast<SdpAttributeValueType>(candidate))) {
            *type = candidate;
            return true;
        }
    }
    // The caller's value is left untouched here, so it must not be read after a false.
    return false;
}

// Blocks until a callback has settled the outcome or the budget is used up, and turns the result
// into a return value and a message. The side, "local" or "remote", only goes into the timeout
// text.
bool AwaitOutcome(const std::shared_ptr<DescriptionOutcome>& outcome, const char* side, std::string* errorMessage) {
    std::unique_lock<std::mutex> lock(outcome->mutex);
    // The predicate is checked before the first wait, so an outcome settled inside the
    // SetLocalDescription or SetRemoteDescription call returns at once, and a notification sent
    // before the wait is not lost. It also filters spurious wake-ups.
    if (!outcome->settled.wait_for(lock, kDescriptionBudget, [&outcome] { return outcome->done; })) {
        *errorMessage = std::string("Timed out while setting ") + side + " description";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    if (!outcome->succeeded) {
        *errorMessage = outcome->error;
        return false;
    }
    return true;
}

// Serves both the local and the remote request. The lambda holds the outcome by shared pointer, so
// it stays valid even when the callback runs after AwaitOutcome has timed out and returned.
IRtcPeerConnection::RtcPeerConnectionSuccessCallback SuccessCallback(
    const std::shared_ptr<DescriptionOutcome>& outcome) {
    return [outcome](const std::shared_ptr<IRtcPeerConnection>&) {
        std::lock_guard<std::mutex> lock(outcome->mutex);
        // The first callback wins: a success that follows an error must not turn the reported
        // failure into a success.
        if (!outcome->done) {
            outcome->done = true;
            outcome->succeeded = true;
        }
        outcome->settled.notify_all();
    };
}

}  // namespace

// Stores the collaborators only. The logger starts without a connection id and is replaced once
// WithPeerConnectionId supplies one.
MasterSlaveMediaStreamBuilder::MasterSlaveMediaStreamBuilder(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
    const std::shared_ptr<IStreamManager>& streamManager,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& peerConnectionBuilderFactory,
    const std::shared_ptr<const MasterToSlavePeerConnectionPacketRouterFactory>& packetRouterFactory,
    const std::shared_ptr<const MasterSlaveSdpGenerator>& sdpGenerator,
    const std::shared_ptr<const SdpMasterSlaveVerifier>& sdpVerifier,
    const std::shared_ptr<const MasterPeerConnectionFactory>& masterPeerConnectionFactory,
    const std::shared_ptr<MasterPeerConnectionManager>& masterPeerConnectionManager,
    const std::shared_ptr<const protocol::sdp::SsrcGenerator>& ssrcGenerator,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory)
    : disposableFactory_(disposableFactory),
      webrtcSdpBuilderFactory_(webrtcSdpBuilderFactory),
      streamManager_(streamManager),
      mediaStreamFactory_(mediaStreamFactory),
      mediaStreamBuilderFactory_(mediaStreamBuilderFactory),
      peerConnectionBuilderFactory_(peerConnectionBuilderFactory),
      packetRouterFactory_(packetRouterFactory),
      sdpGenerator_(sdpGenerator),
      sdpVerifier_(sdpVerifier),
      masterPeerConnectionFactory_(masterPeerConnectionFactory),
      masterPeerConnectionManager_(masterPeerConnectionManager),
      ssrcGenerator_(ssrcGenerator),
      dispatcherFactory_(dispatcherFactory),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {}

// The description must carry an SDP: TryCheckInputs refuses a null one, and the choice between the
// two kinds of build reads its sections.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithLocalSdp(const std::shared_ptr<RtcSessionDescription>& sdp) {
    localSdp_ = sdp;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithRemoteSdp(const std::shared_ptr<RtcSessionDescription>& sdp) {
    remoteSdp_ = sdp;
    return *this;
}

// The master/slave build cannot do without the collection. The master's local description is set
// with it as it stands, and the slave's requires that it name exactly one socket.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithSdpMediaAndSocketsCollection(
    const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) {
    collection_ = collection;
    return *this;
}

// When present, this proxy's socket id is the one the internal connections share, ahead of the
// socket named by the collection.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithSharedSocketProxy(
    const std::shared_ptr<SharedSocketProxy>& proxy) {
    sharedSocketProxy_ = proxy;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithTimerFactory(
    const std::shared_ptr<network::ITimerFactory>& timerFactory) {
    timerFactory_ = timerFactory;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithThreadSafeDispatcher(
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) {
    threadSafeDispatcher_ = dispatcher;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithRtpTimeSeriesBuilderFactory(
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& factory) {
    rtpTimeSeriesBuilderFactory_ = factory;
    return *this;
}

// Used for the internal master and slave connections; the delegated builder is not given it.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithTimeSeriesBuilderFactory(
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) {
    timeSeriesBuilderFactory_ = factory;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithStunUsernameRegistry(
    const std::shared_ptr<StunUsernameRegistry>& registry) {
    stunUsernameRegistry_ = registry;
    return *this;
}

// In a master/slave build this callback belongs to the countdown over the ready-to-send events of
// the internal connections; a delegated build passes it on unchanged.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithRtpPipelineInitializedCallback(
    const std::function<void()>& callback) {
    rtpPipelineInitializedCallback_ = callback;
    return *this;
}

// The receiving counterpart: in a master/slave build it belongs to the countdown over the
// ready-to-receive events.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithReadyToReceiveRtpPacketsCallback(
    const std::function<void()>& callback) {
    readyToReceiveRtpPacketsCallback_ = callback;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithReadyToSendRtcpPacketsCallback(
    const std::function<void()>& callback) {
    readyToSendRtcpPacketsCallback_ = callback;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithReadyToReceiveRtcpPacketsCallback(
    const std::function<void(const network::SocketId&)>& callback) {
    readyToReceiveRtcpPacketsCallback_ = callback;
    return *this;
}

// The master/slave build takes four things from the agent: the DTLS context manager with the
// certificate, the server whose thread the internal connections share, the dispatcher of the
// packet router, and the STUN connections.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) {
    iceAgent_ = iceAgent;
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithIpAddressFilter(
    const std::shared_ptr<const network::IIpAddressFilter>& filter) {
    ipAddressFilter_ = filter;
    return *this;
}

// Streams accumulate in call order. A master/slave build adds them to the master connection only
// when it creates that connection; a build that joins an existing master leaves that master's
// streams as they are.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::AddLocalMediaStream(const std::shared_ptr<IMediaStream>& stream) {
    localMediaStreams_.push_back(stream);
    return *this;
}

// The full 64-bit id is kept for registration and for comparison with the master/slave attribute,
// while the logger gets only the low 32 bits: for 4294967298 it is given 2.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithPeerConnectionId(const std::uint64_t& peerConnectionId) {
    peerConnectionId_ = peerConnectionId;
    logger_ = std::make_shared<logging::Logger>("", static_cast<uint32_t>(peerConnectionId), false);
    return *this;
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithWebrtcManagersBySocketId(
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId) {
    webrtcManagersBySocketId_ = managersBySocketId;
    return *this;
}

// Streams cannot be supplied from outside: TryCreateStreamOrigins makes the ones that the master
// connection is built with, and the packet router must get those same objects.
IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithSteamEndingStreams(
    const std::vector<std::shared_ptr<IStreamOrigin>>& /*streams*/) {
    TAVRIN_FAIL("MasterSlaveMediaStreamBuilder::WithSteamEndingStreams should never be called");
}

IMediaStreamBuilder& MasterSlaveMediaStreamBuilder::WithFinalPayloadFilters(const PayloadFilterList& filters) {
    finalPayloadFilters_ = filters;
    return *this;
}

// Nothing has to be prepared: the sockets are read from the collection during the build itself.
bool MasterSlaveMediaStreamBuilder::InitializeFromSockets() {
    return true;
}

// Checks the common inputs, then picks the kind of build. The master/slave build writes
// mediaStream and disposables only as its last step, so a failure leaves both untouched;
// localMediaStream is filled by a delegated build alone.
bool MasterSlaveMediaStreamBuilder::TryBuildMediaStream(
    std::shared_ptr<IMediaStream>* mediaStream, boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
    std::unique_ptr<disposable::DisposableList>* disposables, std::string* errorMessage) const {
    // Must come first: IsDelegated dereferences the local description without a check of its own.
    if (!TryCheckInputs(errorMessage)) {
        return false;
    }
    if (IsDelegated()) {
        return TryBuildDelegated(mediaStream, localMediaStream, disposables, errorMessage);
    }
    // The build runs on the connection's thread: whatever a collaborator throws becomes the reason.
    try {
        return TryBuildMasterSlave(mediaStream, disposables, errorMessage);
    } catch (const std::exception& exception) {
        *errorMessage = std::string("Unable to build master/slave media stream: ") + exception.what();
    } catch (...) {
        *errorMessage = "Unable to build master/slave media stream: unknown exception";
    }
    // Reached only from the two handlers, since the try block itself always returns.
    TAVRIN_DEBUG_ASSERT(false, *errorMessage);
    return false;
}

// Names the first missing input in the order tested and stops there. It covers what both kinds of
// build share; TryBuildMasterSlave tests its further needs itself.
bool MasterSlaveMediaStreamBuilder::TryCheckInputs(std::string* errorMessage) const {
    const char* missing = nullptr;
    if (!collection_ && !sharedSocketProxy_ && !threadSafeDispatcher_) {
        missing =
            "Need to call WithSdpMediaAndSocketsCollection, WithSharedSocketProxy, and WithThreadSafeDispatcher "
            "first";
    } else if (!localSdp_ || !localSdp_->sdp) {
        missing = "Need to call WithLocalSdp first";
    } else if (!remoteSdp_ || !remoteSdp_->sdp) {
        missing = "Need to call WithRemoteSdp first";
    } else if (!rtpTimeSeriesBuilderFactory_) {
        missing = "Need to call WithRtpTimeSeriesBuilderFactory first";
    } else if (!stunUsernameRegistry_) {
        missing = "Need to call WithStunUsernameRegistry first";
    }
    if (missing == nullptr) {
        return true;
    }
    *errorMessage = missing;
    TAVRIN_DEBUG_ASSERT(false, missing);
    return false;
}

// The first application section decides alone and later ones are not looked at. With sections
// video, application (sendrecv) and application (sendonly) the answer is true; with no application
// section it is false, which leads to the master/slave build.
bool MasterSlaveMediaStreamBuilder::IsDelegated() const {
    for (const auto& media : localSdp_->sdp->GetSdpMedias()) {
        if (media->GetMediaLineValue()->GetMediaType() == protocol::sdp::SdpMediaValueType::kApplication) {
            return media->ContainsAttributeLines(SdpAttributeValueType::kSendRecv);
        }
    }
    return false;
}

// Hands every input that the delegated builder takes to a new builder and returns its result,
// message and outputs unchanged.
bool MasterSlaveMediaStreamBuilder::TryBuildDelegated(std::shared_ptr<IMediaStream>* mediaStream,
                                                      boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
                                                      std::unique_ptr<disposable::DisposableList>* disposables,
                                                      std::string* errorMessage) const {
    const auto builder = mediaStreamBuilderFactory_->CreateWebrtcMediaStreamBuilder();
    builder->WithLocalSdp(localSdp_)
        .WithRemoteSdp(remoteSdp_)
        .WithSdpMediaAndSocketsCollection(collection_)
        .WithSharedSocketProxy(sharedSocketProxy_)
        .WithWebrtcManagersBySocketId(webrtcManagersBySocketId_)
        .WithRtpTimeSeriesBuilderFactory(rtpTimeSeriesBuilderFactory_)
        .WithStunUsernameRegistry(stunUsernameRegistry_)
        .WithIpAddressFilter(ipAddressFilter_)
        .WithIceAgent(iceAgent_)
        .WithTimerFactory(timerFactory_)
        .WithFinalPayloadFilters(finalPayloadFilters_)
        .WithRtpPipelineInitializedCallback(rtpPipelineInitializedCallback_)
        .WithReadyToReceiveRtpPacketsCallback(readyToReceiveRtpPacketsCallback_)
        .WithReadyToSendRtcpPacketsCallback(readyToSendRtcpPacketsCallback_)
        .WithReadyToReceiveRtcpPacketsCallback(readyToReceiveRtcpPacketsCallback_);
    // Local streams are added one at a time because the builder interface has no call that takes
    // the whole list.
    for (const auto& stream : localMediaStreams_) {
        builder->AddLocalMediaStream(stream);
    }
    builder->InitializeFromSockets();
    return builder->TryBuildMediaStream(mediaStream, localMediaStream, disposables, errorMessage);
}

// Looks up the master that the local description names. True with a null master means that none is
// registered yet and the caller may create one. With own id 7, attribute 5 yields the master
// registered under 5, if there is one; attribute 7 with a master already under 7 is the error
// case. The own id must be set before the call.
bool MasterSlaveMediaStreamBuilder::TryFindMaster(std::shared_ptr<MasterPeerConnection>* master,
                                                  std::string* errorMessage) const {
    master->reset();
    std::shared_ptr<protocol::sdp::SdpXMasterSlaveAttributeValue> attribute;
    if (!sdpGenerator_->TryGetMasterSlaveAttribute(localSdp_->sdp, &attribute)) {
        return true;
    }
    // The lookup has to stand before the comparison. With the order reversed, an attribute that
    // names another connection would end the condition early and the existing master would never
    // be fetched.
    if (masterPeerConnectionManager_->TryGetMasterPeerConnectionByUmbrellaPeerConnection(
            attribute->GetPeerConnectionId(), master) &&
        attribute->GetPeerConnectionId() == *peerConnectionId_) {
        // The lookup has filled the pointer by now; it is cleared so that a failed call hands out
        // no master.
        master->reset();
        *errorMessage = "Attempting to create a master peer connection for peer connection id [" +
                        std::to_string(*peerConnectionId_) + "], but it already exists";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    return true;
}

// Runs in a fixed order: split the descriptions, build the slave, reuse or build the master
// connection, set the slave's descriptions, register a new master if none is there by then, and
// finally attach the slave. Several steps rely on earlier ones, so they cannot be moved freely.
bool MasterSlaveMediaStreamBuilder::TryBuildMasterSlave(std::shared_ptr<IMediaStream>* mediaStream,
                                                        std::unique_ptr<disposable::DisposableList>* disposables,
                                                        std::string* errorMessage) const {
    // Inputs that only this build needs: without them it could not go on safely.
    const char* missing = nullptr;
    if (!peerConnectionId_) {
        missing = "Need to call WithPeerConnectionId first";
    } else if (!collection_) {
        // The common check is satisfied by a shared proxy or a dispatcher alone, so the collection
        // needs its own test before it is dereferenced below.
        missing = "Need to call WithSdpMediaAndSocketsCollection first";
    } else if (!iceAgent_) {
        missing = "Need to call WithIceAgent first";
    }
    if (missing != nullptr) {
        *errorMessage = missing;
        TAVRIN_DEBUG_ASSERT(false, missing);
        return false;
    }
    const uint64_t ownId = *peerConnectionId_;

    std::shared_ptr<protocol::sdp::SdpXMasterSlaveAttributeValue> attribute;
    // TryFindMaster treats a missing attribute as "no master yet" and succeeds, so a description
    // without one has to be refused here.
    if (!sdpGenerator_->TryGetMasterSlaveAttribute(localSdp_->sdp, &attribute)) {
        *errorMessage = "Unable to get Master/Slave attribute for peer connection id [" + std::to_string(ownId) + "]";
        return false;
    }
    std::shared_ptr<MasterPeerConnection> master;
    // This early lookup refuses a duplicate before any connection has been built, and decides
    // whether a master connection must be built at all.
    if (!TryFindMaster(&master, errorMessage)) {
        return false;
    }

    SdpPointer localMasterSdp;
    SdpPointer localSlaveSdp;
    SdpPointer remoteMasterSdp;
    SdpPointer remoteSlaveSdp;
    if (!TryGenerateMasterSlaveSdps(&localMasterSdp, &localSlaveSdp, &remoteMasterSdp, &remoteSlaveSdp, errorMessage)) {
        return false;
    }

    // Collects what has to live as long as the media stream. It is handed to the caller only on
    // success; an early return drops it along with the registrations it holds.
    auto results = std::make_unique<disposable::DisposableList>();
    std::shared_ptr<IRtcPeerConnection> slave;
    // The slave gets no ending streams; only the master connection is built with stream origins.
    if (!TryBuildPeerConnection(boost::none, &slave, errorMessage)) {
        return false;
    }
    TAVRIN_LOG(logger_, Info) << "Created Slave Peer Connection [" << *slave << "]";

    std::shared_ptr<IRtcPeerConnection> masterConnection;
    std::vector<std::shared_ptr<IStreamOrigin>> origins;
    if (master) {
        masterConnection = master->GetMasterPeerConnection();
        // A joined master keeps the descriptions it has, since none are set on it again. They must
        // therefore match the ones just generated for this connection, first the local and then
        // the remote.
        const auto existingLocal = masterConnection->GetLocalDescription();
        if (!existingLocal || !sdpVerifier_->TryVerifyMasterSdps(localMasterSdp, existingLocal->sdp)) {
            *errorMessage = "Local SDPs from old master and current PC don't match";
            TAVRIN_DEBUG_ASSERT(false, *errorMessage);
            return false;
        }
        const auto existingRemote = masterConnection->GetRemoteDescription();
        if (!existingRemote || !sdpVerifier_->TryVerifyMasterSdps(remoteMasterSdp, existingRemote->sdp)) {
            *errorMessage = "Remote SDPs from old master and current PC don't match";
            TAVRIN_DEBUG_ASSERT(false, *errorMessage);
            return false;
        }
        std::unique_ptr<disposable::DisposableList> registrations;
        // Only the slave is counted when joining: the master connection was counted by the build
        // that created it, and may have become ready long ago.
        if (!TryRegisterEventsForReadyToReceiveSendPackets({slave}, &registrations, errorMessage)) {
            return false;
        }
        results->AddDisposable(std::move(registrations));
    } else {
        // The origins must exist before the connection, which is built with them. The same vector
        // goes to the packet router further down, tying the router to the streams this master
        // connection ends in.
        if (!TryCreateStreamOrigins(remoteMasterSdp, localMasterSdp, &origins, errorMessage)) {
            return false;
        }
        if (!TryBuildPeerConnection(origins, &masterConnection, errorMessage)) {
            return false;
        }
        TAVRIN_LOG(logger_, Info) << "Created Master Peer Connection [" << *masterConnection << "]";
        for (const auto& stream : localMediaStreams_) {
            masterConnection->AddStream(stream);
        }
        std::unique_ptr<disposable::DisposableList> registrations;
        // Registered before any description is set: the descriptions may complete within the
        // calls, and a readiness event raised there would otherwise find no listener.
        if (!TryRegisterEventsForReadyToReceiveSendPackets({masterConnection, slave}, &registrations, errorMessage)) {
            return false;
        }
        results->AddDisposable(std::move(registrations));
        if (!TrySetLocalDescription(masterConnection, WithSdp(localSdp_, localMasterSdp), false, errorMessage) ||
            !TrySetRemoteDescription(masterConnection, WithSdp(remoteSdp_, remoteMasterSdp), errorMessage)) {
            return false;
        }
    }

    std::vector<std::shared_ptr<IStreamOrigin>> unusedOrigins;
    // The factory demands a place for origins, but the slave only sends, so what is put there is
    // not read.
    const auto slaveStream = mediaStreamFactory_->CreateMediaStreamFromSendingTracks(localSlaveSdp, &unusedOrigins);
    // A null stream counts as zero tracks and so falls under the same error as a wrong number.
    const size_t trackCount = slaveStream ? slaveStream->GetTracks().size() : 0;
    if (trackCount != 1) {
        *errorMessage = "1 track was expected for the slave SDP, but we found [" + std::to_string(trackCount) + "]";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    slave->AddStream(slaveStream);
    // The true asks for a collection cut down to the slave's application sections on the one
    // shared socket, unlike the master above, which gets the umbrella's whole collection.
    if (!TrySetLocalDescription(slave, WithSdp(localSdp_, localSlaveSdp), true, errorMessage) ||
        !TrySetRemoteDescription(slave, WithSdp(remoteSdp_, remoteSlaveSdp), errorMessage)) {
        return false;
    }

    const auto stunConnections = iceAgent_->GetStunConnectionCollection();
    const auto dtlsContextManager = iceAgent_->GetDtlsContextManager();
    // The router runs on the umbrella socket's thread through the server that owns the socket: the
    // socket itself would keep the umbrella's share of the port, whose release the umbrella's
    // clean-up waits for, as long as any member of the group holds the master.
    const auto routerDispatcher =
        dispatcherFactory_->EnsureThreadSafety(std::shared_ptr<threading::IDispatcher>(iceAgent_->GetServer()));

    // Looks again because another connection of the group may have registered its master while
    // this one was setting descriptions. That master then takes the slave, and no second one is
    // registered.
    if (!TryFindMaster(&master, errorMessage)) {
        return false;
    }
    if (!master) {
        std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter> router;
        // The router is told of the first slave at creation; TryAddSlavePeerConnection still has
        // to add it below, as it does for slaves that join later.
        const std::unordered_set<uint64_t> slaveIds{slave->GetPeerConnectionId()};
        const protocol::rtcp::parsing::RtcpSenderSsrc senderSsrc{ssrcGenerator_->Generate()};
        if (!packetRouterFactory_->TryCreateMasterToSlavePeerConnectionPacketRouter(
                masterConnection, slaveIds, senderSsrc, origins, stunConnections, dtlsContextManager, timerFactory_,
                streamManager_, routerDispatcher, logger_, &router)) {
            *errorMessage = "Unable to create master to slave peer connection packet router";
            return false;
        }
        master = masterPeerConnectionFactory_->CreateMasterPeerConnection(masterConnection, router);
        // The master is stored under this connection's own id, so later connections join it by
        // naming that id in their attribute. On refusal the manager has already started taking the
        // new master apart, unless that very object was stored.
        if (!masterPeerConnectionManager_->RegisterMasterPeerConnection(ownId, master)) {
            *errorMessage = "Attempting to create a master peer connection for peer connection id [" +
                            std::to_string(ownId) + "], but it already exists";
            return false;
        }
    }
    // Read back from the master, because the second lookup may have found one whose connection is
    // not the one built above.
    masterConnection = master->GetMasterPeerConnection();

    // Taken from the full local description of the umbrella connection, not from the generated
    // slave part; the router uses it as the slave's configuration.
    const auto sendRecvType = TryGetSendRecvType(localSdp_->sdp);
    if (!sendRecvType) {
        *errorMessage = "Unable to get send recv type from SDP";
        return false;
    }
    // Has to follow the slave's descriptions: the master refuses a slave whose local or remote
    // description is still null.
    if (!master->TryAddSlavePeerConnection(slave, SlavePeerConnectionConfiguration{*sendRecvType})) {
        *errorMessage = "Unable to add slave peer connection";
        return false;
    }
    // The caller receives the master's incoming stream, not one of the slave's, so all members of
    // a group share the same stream object. Any number other than one would leave the choice open.
    const auto remoteStreams = masterConnection->GetRemoteStreams();
    if (remoteStreams.size() != 1) {
        *errorMessage = "1 remote stream was expected for the master peer connection, but we found [" +
                        std::to_string(remoteStreams.size()) + "]";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    // The slave carries this umbrella connection's share of the group: when the umbrella connection
    // ends, so does its slave, which the master then cleans up and the router stops choosing.
    const std::weak_ptr<IRtcPeerConnection> ownSlave = slave;
    // The weak pointer keeps this entry from extending the slave's life; if the slave is gone by
    // then, there is nothing to close.
    results->AddDisposable(disposableFactory_->CreateAnyDisposable([ownSlave] {
        if (const auto ending = ownSlave.lock()) {
            ending->Close();
        }
    }));
    *mediaStream = remoteStreams.front();
    *disposables = std::move(results);
    return true;
}

// Splits each of the two descriptions into a master and a slave part. Both generator calls get the
// same source of SSRCs, so the local and remote halves are derived from one set of stream ids.
bool MasterSlaveMediaStreamBuilder::TryGenerateMasterSlaveSdps(SdpPointer* localMasterSdp, SdpPointer* localSlaveSdp,
                                                               SdpPointer* remoteMasterSdp, SdpPointer* remoteSlaveSdp,
                                                               std::string* errorMessage) const {
    const auto& localSdp = localSdp_->sdp;
    const auto& remoteSdp = remoteSdp_->sdp;
    const auto localSsrcs = protocol::sdp::SdpAccessHelper::GetMediaTypeToFirstSsrc(localSdp);
    const auto remoteSsrcs = protocol::sdp::SdpAccessHelper::GetMediaTypeToFirstSsrc(remoteSdp);
    // The counts are compared only when both sides name SSRCs. Two media types against none
    // passes, since a side that only receives need not list any; two against one is refused.
    if (!localSsrcs.empty() && !remoteSsrcs.empty() && localSsrcs.size() != remoteSsrcs.size()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get ssrcs from sdps");
        return false;
    }
    const auto& remoteMedias = remoteSdp->GetSdpMedias();
    SdpPointer ssrcSourceSdp;
    // The first remote section alone picks the source. A sendonly remote side is the sender, so
    // its own description supplies the SSRCs.
    if (!remoteMedias.empty() && remoteMedias.front()->ContainsAttributeLines(SdpAttributeValueType::kSendOnly)) {
        ssrcSourceSdp = remoteSdp;
    } else if (!remoteMedias.empty() &&
               (remoteMedias.front()->ContainsAttributeLines(SdpAttributeValueType::kRecvOnly) ||
                remoteMedias.front()->ContainsAttributeLines(SdpAttributeValueType::kSendRecv) ||
                remoteMedias.front()->ContainsAttributeLines(SdpAttributeValueType::kInactive))) {
        // For recvonly, sendrecv and inactive the local description is the source: with a recvonly
        // remote side, for instance, the media comes from here.
        ssrcSourceSdp = localSdp;
    } else {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get sendRecvType from remoteMasterSdp");
        return false;
    }
    if (!sdpGenerator_->TryGenerate(localSdp, localSdp, ssrcSourceSdp, localMasterSdp, localSlaveSdp)) {
        *errorMessage = "Unable to generate master/slave sdp from local sdp";
        return false;
    }
    if (!sdpGenerator_->TryGenerate(remoteSdp, remoteSdp, ssrcSourceSdp, remoteMasterSdp, remoteSlaveSdp)) {
        *errorMessage = "Unable to generate master/slave sdp from remote sdp";
        return false;
    }
    return true;
}

// Builds one internal connection, used for the slave and for a new master alike. It expects the
// ICE agent and the collection to be set, which TryBuildMasterSlave has checked.
bool MasterSlaveMediaStreamBuilder::TryBuildPeerConnection(
    const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& endingStreams,
    std::shared_ptr<IRtcPeerConnection>* connection, std::string* errorMessage) const {
    const auto dtlsContextManager = iceAgent_->GetDtlsContextManager();
    if (!dtlsContextManager) {
        *errorMessage = "The ICE agent has no DTLS context manager";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    const auto server = iceAgent_->GetServer();
    if (!server) {
        *errorMessage = "The ICE agent has no server";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    const auto builder = peerConnectionBuilderFactory_->CreatePeerConnectionBuilder();
    builder->WithTimeSeriesBuilderFactory(timeSeriesBuilderFactory_);
    // No value and an empty list differ: without a value the builder is not told of ending streams
    // at all, while an empty list is still passed on.
    if (endingStreams) {
        builder->WithSteamEndingStreams(*endingStreams);
    }
    // Both internal connections present the umbrella connection's certificate, because the remote
    // peer negotiated with that one and knows only its fingerprint.
    builder->WithITlsCertificateAndRsaKey(dtlsContextManager->GetTlsCertificateAndRsaKey());
    // The internal connections run on the umbrella connection's server and share its socket: the
    // descriptions this build sets then complete within the calls, socket set-up included, the slave's
    // STUN managers join the demultiplexer that reads the umbrella's port, and every timer, time series
    // and socket of theirs lives on that one thread.
    // The shared socket is the umbrella's own; without it, the one the collection names.
    if (sharedSocketProxy_ || !collection_->containersBySocket.empty()) {
        // Taking the first entry is sound here: without a proxy, the condition above has just
        // shown that the map is not empty.
        const auto& socketId = sharedSocketProxy_ ? sharedSocketProxy_->GetSocketId()
                                                  : collection_->containersBySocket.begin()->first->GetSocketId();
        builder->WithRtcSocketOptions(
            std::make_shared<RtcSocketOptions>(server->GetDispatcherTag(), socketId, boost::none));
    }
    // A builder that reports success but yields no connection counts as a failure, so callers may
    // dereference the result without a test.
    return builder->TryBuildThreadSafeRtcPeerConnection(connection, errorMessage) && *connection != nullptr;
}

// Makes one origin for each section of the remote master description, in section order. Two
// sections on each side give two origins; two against one is refused before any stream is created.
bool MasterSlaveMediaStreamBuilder::TryCreateStreamOrigins(const SdpPointer& remoteMasterSdp,
                                                           const SdpPointer& localMasterSdp,
                                                           std::vector<std::shared_ptr<IStreamOrigin>>* origins,
                                                           std::string* errorMessage) const {
    const auto& remoteMedias = remoteMasterSdp->GetSdpMedias();
    if (remoteMedias.size() != localMasterSdp->GetSdpMedias().size()) {
        *errorMessage = "The master descriptions have different numbers of media sections: [" +
                        std::to_string(remoteMedias.size()) + "] and [" +
                        std::to_string(localMasterSdp->GetSdpMedias().size()) + "]";
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    for (const auto& media : remoteMedias) {
        const auto sdpBuilder = webrtcSdpBuilderFactory_->Create();
        // Each section is wrapped in an SDP of its own, so that every origin describes exactly one
        // medium.
        origins->push_back(streamManager_->CreateStream(sdpBuilder->CreateSdpFromMedia(media)->BuildSdp()));
    }
    return true;
}

// Sets the local description and waits for the outcome. With singleSocket set, the connection gets
// a fresh collection that holds only the application sections of this description, all placed on
// the umbrella's one socket.
bool MasterSlaveMediaStreamBuilder::TrySetLocalDescription(const std::shared_ptr<IRtcPeerConnection>& connection,
                                                           const std::shared_ptr<RtcSessionDescription>& description,
                                                           bool singleSocket, std::string* errorMessage) const {
    auto collection = collection_;
    if (singleSocket) {
        const size_t sockets = collection_->containersBySocket.size();
        // With no socket there is nothing to place the sections on, and with several the right one
        // would be ambiguous.
        if (sockets != 1) {
            *errorMessage = "1 unique socket was expected, but we found [" + std::to_string(sockets) + "]";
            TAVRIN_DEBUG_ASSERT(false, *errorMessage);
            return false;
        }
        // The reference points at a key inside collection_, which this object still holds, so it
        // survives the next line giving the local pointer a new collection.
        const auto& socket = collection_->containersBySocket.begin()->first;
        collection = std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>();
        for (const auto& media : description->sdp->GetSdpMedias()) {
            // Other sections are left out of the reduced collection, though they remain in the
            // description itself.
            if (media->GetMediaLineValue()->GetMediaType() != protocol::sdp::SdpMediaValueType::kApplication) {
                continue;
            }
            auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
            container->media = media;
            // The same container goes into all three views: by section, by socket and by socket
            // id. They have to agree, since a reader may enter the collection through any of them.
            collection->mediaAndSockets.push_back({container, {socket}});
            collection->containersBySocket[socket].push_back(container);
            collection->containersBySocketId[socket->GetSocketId()].push_back(container);
        }
    }
    const auto outcome = std::make_shared<DescriptionOutcome>();
    connection->SetLocalDescription(
        description, SuccessCallback(outcome),
        [outcome](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<PeerConnectionError>& error) {
            const auto text = PeerConnectionErrorText(error);
            TAVRIN_DEBUG_ASSERT(
                false, "The error callback was invoked when setting local description with error: [" << text << "]");
            std::lock_guard<std::mutex> lock(outcome->mutex);
            // An error that comes after a success is not recorded; the request has been answered
            // already.
            if (!outcome->done) {
                outcome->done = true;
                outcome->error = text;
            }
            outcome->settled.notify_all();
        },
        collection);
    return AwaitOutcome(outcome, "local", errorMessage);
}

// The counterpart for the remote side. It takes no socket collection, because the sockets were
// given with the local description, which this build sets first.
bool MasterSlaveMediaStreamBuilder::TrySetRemoteDescription(const std::shared_ptr<IRtcPeerConnection>& connection,
                                                            const std::shared_ptr<RtcSessionDescription>& description,
                                                            std::string* errorMessage) const {
    const auto outcome = std::make_shared<DescriptionOutcome>();
    connection->SetRemoteDescription(
        description, SuccessCallback(outcome),
        [outcome](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<PeerConnectionError>& error) {
            const auto text = PeerConnectionErrorText(error);
            TAVRIN_DEBUG_ASSERT(
                false, "The error callback was invoked when setting remote description with error: [" << text << "]");
            std::lock_guard<std::mutex> lock(outcome->mutex);
            if (!outcome->done) {
                outcome->done = true;
                outcome->error = text;
            }
            outcome->settled.notify_all();
        });
    return AwaitOutcome(outcome, "remote", errorMessage);
}

// Returns the one direction that all sections share. Sendonly twice gives sendonly, sendonly with
// recvonly gives none, and so does a description with no sections or with a section that states no
// direction.
boost::optional<SdpSendRecvType> MasterSlaveMediaStreamBuilder::TryGetSendRecvType(const SdpPointer& sdp) const {
    const auto& medias = sdp->GetSdpMedias();
    SdpSendRecvType common = SdpSendRecvType::kInactive;
    if (medias.empty() || !TryGetSectionSendRecvType(*medias.front(), &common)) {
        return boost::none;
    }
    // Starts at 1 because the first section has already supplied the value the others are compared
    // with.
    for (size_t index = 1; index < medias.size(); ++index) {
        SdpSendRecvType type = SdpSendRecvType::kInactive;
        if (!TryGetSectionSendRecvType(*medias[index], &type)) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Send/recv types should be consistent but one media has doesn't have a type, and "
                                "another has the following type ["
                                    << common << "]");
            return boost::none;
        }
        if (type != common) {
            TAVRIN_DEBUG_ASSERT(false, "Send/recv types should be consistent but we found the following types ["
                                           << common << "] and [" << type << "]");
            return boost::none;
        }
    }
    return common;
}

// Ties the two readiness callbacks to the given connections as a group. A new master and its slave
// make a count of 2, a slave that joins makes a count of 1, and each connection supplies one
// listener to each countdown.
bool MasterSlaveMediaStreamBuilder::TryRegisterEventsForReadyToReceiveSendPackets(
    const std::vector<std::shared_ptr<IRtcPeerConnection>>& connections,
    std::unique_ptr<disposable::DisposableList>* registrations, std::string* errorMessage) const {
    ReadyCountdown receiving;
    ReadyCountdown sending;
    // Both countdowns are created before the first handler is registered, so a failure here leaves
    // nothing behind on any connection.
    if (!ReadyCountdown::TryCreate(connections.size(), readyToReceiveRtpPacketsCallback_, &receiving, errorMessage) ||
        !ReadyCountdown::TryCreate(connections.size(), rtpPipelineInitializedCallback_, &sending, errorMessage)) {
        TAVRIN_DEBUG_ASSERT(false, *errorMessage);
        return false;
    }
    // The registrations reach the caller only once all are made. The caller must keep the list for
    // as long as the events are wanted.
    auto list = std::make_unique<disposable::DisposableList>();
    for (const auto& connection : connections) {
        list->AddDisposable(connection->RegisterReadyToReceiveRtpPacketsEventHandler(receiving.CreateListener()));
    }
    for (const auto& connection : connections) {
        list->AddDisposable(connection->RegisterReadyToSendRtpPacketsEventHandler(sending.CreateListener()));
    }
    *registrations = std::move(list);
    return true;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
