/*
 * Takes one peer connection from the exchange of descriptions to running media, on a socket shared
 * through sharedSocketProxy_. Creating an offer or answer files a socket entry per section in
 * sdpMediaAndSocketsCollection_, and descriptions set later are checked against those entries.
 * Whichever description is set second starts the media set-up, which works on evaluated copies and
 * on a second collection without inactive sections. Local streams belong before the descriptions,
 * ICE candidates after both. Closing is final, and Cleanup additionally ends registrations and
 * drops the held state.
 */
#include "RtcPeerConnection.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/IpAddressAllowAllFilter.h"
#include "Common/Network/IpAddressAllowFilter.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Dtls/FingerprintVerifier.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpEncryptionType.h"
#include "Protocol/Sdp/SdpHasLineValueBuilder.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpXIpAddressRulesAttributeValue.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionPingManager.h"
#include "Protocol/Stun/StunLocalRemoteType.h"
#include "Protocol/Stun/StunPingManager.h"
#include "Webrtc/BundleTransport.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcOfferOptions.h"
#include "Webrtc/StunUsernameRegistry.h"

#include "StatisticsUpdatingSocketDecorator.h"

#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <unordered_set>

namespace tavrin {
namespace webrtc {

using protocol::sdp::Sdp;
using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpAttributeValueType;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaAndSocketsCollection;

namespace {

// These texts go into the name of a PeerConnectionError, so a caller can tell which operation
// failed; the message carries the reason. kClosedAlready is the exception and is used as a
// message.
constexpr const char* kCreateOfferFailure = "Create Sdp Offer Failure";
constexpr const char* kCreateAnswerFailure = "Create Sdp Answer Failure";
constexpr const char* kSetLocalFailure = "Set Local Description Failure";
constexpr const char* kSetRemoteFailure = "Set Remote Description Failure";
constexpr const char* kAddIceCandidateFailure = "Add Ice Candidate Failure";
constexpr const char* kClosedAlready = "Peer Connection has been closed already.";

// The pointer must not be null. Both callers log only after VerifySessionDescription has refused a
// null SDP.
std::string PrintedSdp(const std::shared_ptr<Sdp>& sdp) {
    std::ostringstream stream;
    sdp->Print(&stream);
    return stream.str();
}

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

bool IsInactive(const std::shared_ptr<SdpMedia>& media) {
    return media->ContainsAttributeLines(SdpAttributeValueType::kInactive);
}

bool IsReceiveOnly(const std::shared_ptr<SdpMedia>& media) {
    return media->ContainsAttributeLines(SdpAttributeValueType::kRecvOnly);
}

// A section without a media line counts as unknown, so comparing two sections needs no null check.
protocol::sdp::SdpMediaValueType MediaTypeOf(const std::shared_ptr<SdpMedia>& media) {
    const auto& line = media->GetMediaLineValue();
    return line ? line->GetMediaType() : protocol::sdp::SdpMediaValueType::kUnknown;
}

// The kind of a section for matching: known kinds by number, unknown ones by their media text.
std::string MediaKindKey(const std::shared_ptr<SdpMedia>& media) {
    const auto& line = media->GetMediaLineValue();
    if (!line) {
        return "?";
    }
    if (line->GetMediaType() == protocol::sdp::SdpMediaValueType::kUnknown) {
        return "text:" + line->GetMedia().GetText();
    }
    // The number of a known kind cannot collide with an unknown one, whose key starts with
    // "text:", nor with "?" for a section without a media line.
    return std::to_string(static_cast<int>(line->GetMediaType()));
}

// Counts socket ids and not pointers: two wrappers around one socket share an id and count once.
// Null sockets are not counted.
std::size_t DistinctSocketCount(const protocol::sdp::SdpMediaAndSockets& entry) {
    std::unordered_set<network::SocketId> ids;
    for (const auto& socket : entry.sockets) {
        if (socket) {
            ids.insert(socket->GetSocketId());
        }
    }
    return ids.size();
}

// Adds an entry and keeps both indexes in step with it, one by socket pointer and one by socket
// id. The sockets must not be null, since their id is read. The container is shared and not
// copied, so a section swapped in it later is seen through the indexes and through any other
// collection that holds the same container.
void AddEntry(SdpMediaAndSocketsCollection& collection,
              const std::shared_ptr<protocol::sdp::SdpMediaContainer>& container,
              const std::vector<std::shared_ptr<network::ISocketReaderWriter>>& sockets) {
    collection.mediaAndSockets.push_back({container, sockets});
    for (const auto& socket : sockets) {
        auto& containers = collection.containersBySocket[socket];
        // Lists a container once per socket, even when an entry names the same socket twice. The
        // id index needs its own check, because two different sockets can carry the same id.
        if (std::find(containers.begin(), containers.end(), container) == containers.end()) {
            containers.push_back(container);
        }
        auto& byId = collection.containersBySocketId[socket->GetSocketId()];
        if (std::find(byId.begin(), byId.end(), container) == byId.end()) {
            byId.push_back(container);
        }
    }
}

void RemoveFromIndex(std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>& containers,
                     const std::shared_ptr<protocol::sdp::SdpMediaContainer>& container) {
    containers.erase(std::remove(containers.begin(), containers.end(), container), containers.end());
}

// Undoes AddEntry for one entry. Entries after the index move down by one.
void RemoveEntryAt(SdpMediaAndSocketsCollection& collection, std::size_t index) {
    // A copy, because the erase on the next line destroys the element while its sockets and
    // container are still needed for the indexes.
    const auto entry = collection.mediaAndSockets[index];
    collection.mediaAndSockets.erase(collection.mediaAndSockets.begin() + static_cast<std::ptrdiff_t>(index));
    for (const auto& socket : entry.sockets) {
        auto found = collection.containersBySocket.find(socket);
        if (found != collection.containersBySocket.end()) {
            RemoveFromIndex(found->second, entry.container);
            // A key without containers is removed, so the size of containersBySocket is the number
            // of sockets in use. The media set-up relies on that size when it counts the sockets
            // it expects to become ready.
            if (found->second.empty()) {
                collection.containersBySocket.erase(found);
            }
        }
        auto byId = collection.containersBySocketId.find(socket->GetSocketId());
        if (byId != collection.containersBySocketId.end()) {
            RemoveFromIndex(byId->second, entry.container);
            if (byId->second.empty()) {
                collection.containersBySocketId.erase(byId);
            }
        }
    }
}

// Ends the registrations a section holds, now, by moving them into a section of their own that goes
// at once.
void EndRegistrationsOf(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    if (media == nullptr) {
        return;
    }
    // The temporary section takes over index and media line but no attribute lines, as it exists
    // only to own the registrations. It is released when this function returns, and what it took
    // over goes with it.
    const auto ending = std::make_shared<protocol::sdp::SdpMedia>(
        media->GetIndexInParentSdp(), media->GetMediaLineValue(),
        protocol::sdp::SdpHasLineValueBuilder::LineContainer(), std::make_shared<disposable::DisposableFactory>());
    media->TransferDisposableRegistration(ending);
}

// The caller's description with sections of this connection's own. The lines are immutable and stay
// shared; the sections are new, so the registrations this connection attaches to them (its sockets'
// STUN, DTLS and receive-side entries) are its alone. The caller's object may be another connection's
// own description (a peer in this process), whose sections carry that connection's registrations:
// holding them here would let this connection's clean-up end them on its own thread, and would write
// both connections' registrations into one unguarded list.
std::shared_ptr<RtcSessionDescription> OwnCopy(const std::shared_ptr<RtcSessionDescription>& description) {
    // Null input is handed back as it is, so that VerifySessionDescription can report it with its
    // own message.
    if (description == nullptr || description->sdp == nullptr) {
        return description;
    }
    const auto disposableFactory = std::make_shared<disposable::DisposableFactory>();
    protocol::sdp::Sdp::SdpMedias medias;
    medias.reserve(description->sdp->GetSdpMedias().size());
    for (const auto& media : description->sdp->GetSdpMedias()) {
        medias.push_back(std::make_shared<protocol::sdp::SdpMedia>(
            media->GetIndexInParentSdp(), media->GetMediaLineValue(), media->GetLineValues(), disposableFactory));
    }
    // Copies the description first, which brings the type along, and then replaces the SDP in the
    // copy. The caller's object keeps its own SDP.
    auto copy = std::make_shared<RtcSessionDescription>(*description);
    copy->sdp =
        std::make_shared<protocol::sdp::Sdp>(description->sdp->GetLineValues(), std::move(medias), disposableFactory);
    // The sections are built before the SDP that contains them, so their link to the parent can be
    // set only now.
    for (const auto& media : copy->sdp->GetSdpMedias()) {
        media->SetParentSdp(copy->sdp);
    }
    return copy;
}

// Leaves the entries in place and ends only what their sections hold. It therefore has to run
// before RemoveAllEntries, after which the sections can no longer be reached through the
// collection.
void EndRegistrationsOfSections(const SdpMediaAndSocketsCollection& collection) {
    for (const auto& entry : collection.mediaAndSockets) {
        if (entry.container) {
            EndRegistrationsOf(entry.container->media);
        }
    }
}

// Goes through RemoveEntryAt for each entry, so the two indexes are emptied along with the list.
void RemoveAllEntries(SdpMediaAndSocketsCollection& collection) {
    while (!collection.mediaAndSockets.empty()) {
        RemoveEntryAt(collection, 0);
    }
}

// Prints a flag as "1" or "0" in the assertion texts about which descriptions are set.
const char* SetText(bool set) {
    return set ? "1" : "0";
}

}  // namespace

// ---- creation, state, events and teardown ---------------------------------------------------------

RtcPeerConnection::RtcPeerConnection(
    RtcPeerConnectionIdType peerConnectionId,
    const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& steamEndingStreams,
    const std::shared_ptr<const IRemoteCandidateRegistry>& remoteCandidateRegistry,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const WebrtcSocketFactories>& webrtcSocketFactories,
    const std::shared_ptr<const WebrtcSocketDecoratorFactories>& webrtcSocketDecoratorFactories,
    const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
    const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
    const std::shared_ptr<const EffectiveLocalStreamFactory>& effectiveLocalStreamFactory,
    const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
    const std::shared_ptr<const protocol::sdp::SdpVerifier>& sdpVerifier,
    const std::shared_ptr<const SdpEvaluator>& sdpEvaluator,
    const std::shared_ptr<const statistics::TimeSeriesRegistry>& timeSeriesRegistry,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId>& webrtcManagersBySocketId,
    const std::shared_ptr<master::IMasterPeerConnectionRemover>& masterPeerConnectionManager,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& rtcPeerConnectionBuilderFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<IIceAgent>& iceAgent, const boost::optional<StreamingSourceMapping>& streamingSourceMapping,
    const boost::optional<std::shared_ptr<IMediaStreamDecorator>>& localMediaStreamDecorator,
    network::IServer::DispatcherTagType dispatcherTag, const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
    const std::shared_ptr<logging::Logger>& logger)
    : disposableFactory_(disposableFactory),
      peerConnectionId_(peerConnectionId),
      steamEndingStreams_(steamEndingStreams),
      remoteCandidateRegistry_(remoteCandidateRegistry),
      timerFactory_(timerFactory),
      webrtcSocketFactories_(webrtcSocketFactories),
      webrtcSocketDecoratorFactories_(webrtcSocketDecoratorFactories),
      webrtcSdpBuilderFactory_(webrtcSdpBuilderFactory),
      mediaStreamBuilderFactory_(mediaStreamBuilderFactory),
      effectiveLocalStreamFactory_(effectiveLocalStreamFactory),
      stunUsernameRegistry_(stunUsernameRegistry),
      sdpVerifier_(sdpVerifier),
      sdpEvaluator_(sdpEvaluator),
      timeSeriesRegistry_(timeSeriesRegistry),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory),
      rtpTimeSeriesBuilderFactory_(rtpTimeSeriesBuilderFactory),
      webrtcManagersBySocketId_(webrtcManagersBySocketId),
      masterPeerConnectionManager_(masterPeerConnectionManager),
      mediaStreamFactory_(mediaStreamFactory),
      rtcPeerConnectionBuilderFactory_(rtcPeerConnectionBuilderFactory),
      dispatcherFactory_(dispatcherFactory),
      observableFactory_(observableFactory),
      futureFactory_(futureFactory),
      iceAgent_(iceAgent),
      streamingSourceMapping_(streamingSourceMapping),
      localMediaStreamDecorator_(localMediaStreamDecorator),
      dispatcherTag_(dispatcherTag),
      logger_(logger),
      negotiationNeededEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      signalingStateChangeEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      addStreamEventHandler_(eventHandlerFactory->CreateEventHandler<StreamEventHandler>()),
      removeStreamEventHandler_(eventHandlerFactory->CreateEventHandler<StreamEventHandler>()),
      iceCandidateEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      iceConnectionStateChangeEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      iceGatheringStateChangeEventHandler_(eventHandlerFactory->CreateEventHandler<ConnectionEventHandler>()),
      readyToSendRtpPacketsEventHandler_(eventHandlerFactory->CreateEventHandler<PlainEventHandler>()),
      readyToReceiveRtpPacketsEventHandler_(eventHandlerFactory->CreateEventHandler<PlainEventHandler>()),
      readyToSendRtcpPacketsEventHandler_(eventHandlerFactory->CreateEventHandler<PlainEventHandler>()),
      readyToReceiveRtcpPacketsEventHandler_(eventHandlerFactory->CreateEventHandler<SocketEventHandler>()),
      disposables_(std::make_unique<disposable::DisposableList>()),
      sdpMediaAndSocketsCollection_(std::make_shared<SdpMediaAndSocketsCollection>()),
      effectiveSdpMediaAndSocketsCollection_(std::make_shared<SdpMediaAndSocketsCollection>()),
      sharedSocketProxy_(sharedSocketProxy),
      socketId_(sharedSocketProxy->GetSocketId()) {}

// Builds the connection in two steps: the constructor stores the collaborators, then the handlers
// are registered and the socket decorator is made. The second step needs the finished shared
// pointer, because the handlers hold a weak reference to the connection. *connection is written
// last, when the set-up is complete.
bool RtcPeerConnection::TryCreateRtcPeerConnection(
    RtcPeerConnectionIdType peerConnectionId,
    const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& steamEndingStreams,
    const std::shared_ptr<const IRemoteCandidateRegistry>& remoteCandidateRegistry,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const WebrtcSocketFactories>& webrtcSocketFactories,
    const std::shared_ptr<const WebrtcSocketDecoratorFactories>& webrtcSocketDecoratorFactories,
    const std::shared_ptr<const WebrtcSdpBuilderFactory>& webrtcSdpBuilderFactory,
    const std::shared_ptr<const IMediaStreamBuilderFactory>& mediaStreamBuilderFactory,
    const std::shared_ptr<const EffectiveLocalStreamFactory>& effectiveLocalStreamFactory,
    const std::shared_ptr<StunUsernameRegistry>& stunUsernameRegistry,
    const std::shared_ptr<const protocol::sdp::SdpVerifier>& sdpVerifier,
    const std::shared_ptr<const SdpEvaluator>& sdpEvaluator,
    const std::shared_ptr<const statistics::TimeSeriesRegistry>& timeSeriesRegistry,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId>& webrtcManagersBySocketId,
    const std::shared_ptr<master::IMasterPeerConnectionRemover>& masterPeerConnectionManager,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& rtcPeerConnectionBuilderFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<IIceAgent>& iceAgent, const boost::optional<StreamingSourceMapping>& streamingSourceMapping,
    const boost::optional<std::shared_ptr<IMediaStreamDecorator>>& localMediaStreamDecorator,
    network::IServer::DispatcherTagType dispatcherTag, const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
    const std::shared_ptr<logging::Logger>& logger, std::unique_ptr<disposable::IDisposable> disposable,
    std::shared_ptr<RtcPeerConnection>* connection, std::string* /*errorMessage*/) {
    // Checked before construction, since the constructor already asks the proxy for its socket id.
    TAVRIN_CHECK(sharedSocketProxy, "A peer connection needs its shared socket");
    std::shared_ptr<RtcPeerConnection> created(new RtcPeerConnection(
        peerConnectionId, steamEndingStreams, remoteCandidateRegistry, timerFactory, webrtcSocketFactories,
        webrtcSocketDecoratorFactories, webrtcSdpBuilderFactory, mediaStreamBuilderFactory, effectiveLocalStreamFactory,
        stunUsernameRegistry, sdpVerifier, sdpEvaluator, timeSeriesRegistry, timeSeriesBuilderFactory,
        rtpTimeSeriesBuilderFactory, webrtcManagersBySocketId, masterPeerConnectionManager, mediaStreamFactory,
        rtcPeerConnectionBuilderFactory, dispatcherFactory, observableFactory, futureFactory, eventHandlerFactory,
        disposableFactory, iceAgent, streamingSourceMapping, localMediaStreamDecorator, dispatcherTag,
        sharedSocketProxy, logger));

    // Forwards the three ICE agent events to the connection's own event handlers. The agent gets a
    // weak pointer, so its handlers do not keep the connection alive; they return false once the
    // connection is gone and true after forwarding. The registrations are kept in disposables_ and
    // end with it.
    if (iceAgent) {
        const std::weak_ptr<RtcPeerConnection> weak = created;
        created->disposables_->AddDisposable(
            iceAgent->RegisterOnIceConnectionStateChangeHandler([weak](const std::shared_ptr<IIceAgent>&) {
                const auto self = weak.lock();
                if (!self) {
                    return false;
                }
                self->HandleIceConnectionStateChange();
                return true;
            }));
        created->disposables_->AddDisposable(iceAgent->RegisterOnIceCandidateHandler(
            [weak](const std::shared_ptr<RtcPeerConnectionIceEvent>&, const std::shared_ptr<IIceAgent>&) {
                const auto self = weak.lock();
                if (!self) {
                    return false;
                }
                self->HandleIceCandidate();
                return true;
            }));
        created->disposables_->AddDisposable(
            iceAgent->RegisterOnIceGatheringStateChangeHandler([weak](const std::shared_ptr<IIceAgent>&) {
                const auto self = weak.lock();
                if (!self) {
                    return false;
                }
                self->HandleIceGatheringStateChange();
                return true;
            }));
    }

    // The connection's own decorator on the shared socket. The sockets of the sections built in
    // GenerateDescription wrap it, and RegisterLocalIceUsername routes packets to it.
    created->sharedSocketDecorator_ = sharedSocketProxy->CreateSharedSocketDecorator();
    // The connection takes over the caller's disposable, which then ends in Cleanup or, failing
    // that, in the destructor.
    if (disposable) {
        created->disposables_->AddDisposable(std::move(disposable));
    }
    *connection = created;
    return true;
}

RtcPeerConnection::~RtcPeerConnection() {
    // Covers a connection that is released without Cleanup. After Cleanup the list has already
    // been disposed of once.
    disposables_->Dispose();
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: Has been destoyed";
}

// Ties something to the connection's lifetime: it is disposed of together with the ICE handlers,
// in Cleanup or in the destructor.
void RtcPeerConnection::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_->AddDisposable(std::move(disposable));
}

void RtcPeerConnection::Print(std::ostream* stream) const {
    *stream << "RtcPeerConnection[id=" << peerConnectionId_ << "]";
}

void RtcPeerConnection::HandleIceConnectionStateChange() {
    // Passes the connection as a shared pointer, so the object must be owned by one. The ICE
    // handlers ensure that by locking their weak pointer before they call.
    iceConnectionStateChangeEventHandler_->Trigger(shared_from_this());
}

void RtcPeerConnection::HandleIceCandidate() {
    iceCandidateEventHandler_->Trigger(shared_from_this());
}

void RtcPeerConnection::HandleIceGatheringStateChange() {
    iceGatheringStateChangeEventHandler_->Trigger(shared_from_this());
}

void RtcPeerConnection::SetSignalingState(RtcSignalingStateType state) {
    // Closed is a final state: later changes are ignored and raise no event. Calling Close and
    // then Cleanup therefore triggers the closed event once.
    if (signalingState_ == RtcSignalingStateType::kClosed) {
        return;
    }
    signalingState_ = state;
    signalingStateChangeEventHandler_->Trigger(shared_from_this());
}

// Ends signaling and ICE but keeps descriptions, streams, sockets and registrations. Cleanup is
// what releases those.
void RtcPeerConnection::Close() {
    SetSignalingState(RtcSignalingStateType::kClosed);
    if (iceAgent_) {
        iceAgent_->Close();
    }
}

// Tears the connection down and returns a future that aggregates the removal from the master
// manager and the destruction of the socket decorator. The order matters: sockets close first,
// then the state turns closed, then registrations end while the sections can still be reached, and
// only then are the members dropped. The caller has to wait on the future, not on the return, to
// know that these two have finished.
std::shared_ptr<threading::IFuture<void>> RtcPeerConnection::Cleanup() {
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: Cleaning up";
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    if (masterPeerConnectionManager_) {
        // The manager may return no future, in which case there is nothing to wait for.
        if (auto removal = masterPeerConnectionManager_->RemovePeerConnection(peerConnectionId_)) {
            futures.push_back(removal);
        }
    }
    if (sharedSocketDecorator_) {
        // The future is fetched before the decorator is closed, and the member itself is reset
        // further down, so this is the handle that remains to wait for its destruction.
        futures.push_back(sharedSocketDecorator_->GetDestructionFuture());
        sharedSocketDecorator_->Close();
    }
    for (const auto& socket : sockets_) {
        socket.second->Close();
    }
    // The event goes out while descriptions and streams are still held. From here on creating or
    // setting a description is refused, which keeps those methods away from the members reset
    // below.
    SetSignalingState(RtcSignalingStateType::kClosed);
    if (iceAgent_) {
        iceAgent_->Close();
    }
    // Ends the ICE event handlers from the creation step and whatever the media stream builder
    // handed over.
    disposables_->Dispose();
    // The sections of both descriptions carry this connection's registrations on its shared socket:
    // the local ones its socket set-up (user-name binding and routes of the demultiplexer, the
    // socket-manager entry), the remote ones its receive side (RTCP heads, first-packet listeners).
    // They keep the socket's decorator. A description can outlive the connection (a peer in this
    // process holds it as its own), so they end here rather than with the sections.
    EndRegistrationsOfSections(*sdpMediaAndSocketsCollection_);
    EndRegistrationsOfSections(*effectiveSdpMediaAndSocketsCollection_);
    // Goes over the descriptions too, since the remote sections are not in the collections and
    // would be missed by the two calls above. A local section met a second time here has nothing
    // left to end.
    for (const auto& description : {localDescription_, remoteDescription_}) {
        if (description && description->sdp) {
            for (const auto& media : description->sdp->GetSdpMedias()) {
                EndRegistrationsOf(media);
            }
        }
    }
    // Empties the collection objects and not just the pointers to them, because the media stream
    // builder was given the same objects.
    RemoveAllEntries(*sdpMediaAndSocketsCollection_);
    RemoveAllEntries(*effectiveSdpMediaAndSocketsCollection_);
    for (const auto& stream : localStreams_) {
        stream.second->Stop();
    }
    for (const auto& stream : effectiveLocalStreams_) {
        stream.second->Stop();
    }
    // Streams are stopped before the maps let go of them, as the connection has no other list from
    // which to reach the local ones.
    localStreams_.clear();
    effectiveLocalStreamIdsByLocalStreamId_.clear();
    destinationPipelineHeadMediaStreams_.clear();
    effectiveLocalStreams_.clear();
    mediaStreamBuilder_.reset();
    localDescription_.reset();
    remoteDescription_.reset();
    sockets_.clear();
    // A task that RegisterLocalIceUsername has dispatched may still run after this. It checks both
    // pointers and does nothing when they are gone.
    sharedSocketProxy_.reset();
    sharedSocketDecorator_.reset();
    // Aggregates what was collected above: two futures at most, and possibly none.
    return futureFactory_->Aggregate(futures);
}

// Keeps the registration methods below alike: each adds the listener to its event and returns the
// disposable it gets. The macro is undefined after the last of them.
#define TAVRIN_REGISTER(handler, listener) handler->AddListener(listener, std::string())

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnNegotiationNeededHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(negotiationNeededEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnSignalingStateChangeHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(signalingStateChangeEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnAddStreamHandler(
    const StreamEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(addStreamEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnRemoveStreamHandler(
    const StreamEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(removeStreamEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnIceCandidateHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(iceCandidateEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnIceConnectionStateChangeHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(iceConnectionStateChangeEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterOnIceGatheringStateChangeHandler(
    const ConnectionEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(iceGatheringStateChangeEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterReadyToSendRtpPacketsEventHandler(
    const PlainEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(readyToSendRtpPacketsEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterReadyToReceiveRtpPacketsEventHandler(
    const PlainEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(readyToReceiveRtpPacketsEventHandler_, handler);
}

std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterReadyToSendRtcpPacketsEventHandler(
    const PlainEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(readyToSendRtcpPacketsEventHandler_, handler);
}

// Unlike the three other readiness events, this one hands its listeners the id of the socket that
// became ready.
std::unique_ptr<disposable::IDisposable> RtcPeerConnection::RegisterReadyToReceiveRtcpPacketsEventHandler(
    const SocketEventHandler::InternalDelegateType& handler) {
    return TAVRIN_REGISTER(readyToReceiveRtcpPacketsEventHandler_, handler);
}

#undef TAVRIN_REGISTER

// The single way for failures to reach the caller: the message says why, the name says which
// operation. Calls that give no type use the default declared with the method.
void RtcPeerConnection::ReportError(const RtcPeerConnectionErrorCallback& onError, const std::string& message,
                                    const char* name, PeerConnectionErrorType type) {
    onError(shared_from_this(), std::make_shared<PeerConnectionError>(message, name, type));
}

// ---- offer and answer -----------------------------------------------------------------------------

namespace {

// The options for callers that pass none: audio and video are to be received. The other options
// stay as constructed, so isEncrypted, if unset, is read as encryption wanted.
std::shared_ptr<RtcOfferOptions> DefaultOfferOptions() {
    auto options = std::make_shared<RtcOfferOptions>();
    options->offerToReceiveVideo = 1;
    options->offerToReceiveAudio = 1;
    return options;
}

}  // namespace

void RtcPeerConnection::CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                                    const RtcPeerConnectionErrorCallback& onError) {
    CreateOffer(onSuccess, onError, DefaultOfferOptions());
}

// The closed check has to come before anything is generated, because Cleanup resets the shared
// socket proxy that GenerateDescription reads.
void RtcPeerConnection::CreateOffer(const RtcSessionDescriptionCallback& onSuccess,
                                    const RtcPeerConnectionErrorCallback& onError,
                                    const std::shared_ptr<RtcOfferOptions>& options) {
    if (signalingState_ == RtcSignalingStateType::kClosed) {
        ReportError(onError, kClosedAlready, kCreateOfferFailure, PeerConnectionErrorType::kInvalidStateError);
        return;
    }
    GenerateDescription(true, onSuccess, onError, options);
}

void RtcPeerConnection::CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                                     const RtcPeerConnectionErrorCallback& onError) {
    CreateAnswer(onSuccess, onError, DefaultOfferOptions());
}

// An answer needs the remote offer. That check comes first, so after Cleanup, which drops the
// remote description, the caller hears of the missing description and not of the closed
// connection. After a plain Close with a remote description set, the closed error is reported.
void RtcPeerConnection::CreateAnswer(const RtcSessionDescriptionCallback& onSuccess,
                                     const RtcPeerConnectionErrorCallback& onError,
                                     const std::shared_ptr<RtcOfferOptions>& options) {
    if (!remoteDescription_) {
        ReportError(onError, "We must have a remote description in order to create answer", kCreateAnswerFailure,
                    PeerConnectionErrorType::kInvalidStateError);
        return;
    }
    if (signalingState_ == RtcSignalingStateType::kClosed) {
        ReportError(onError, kClosedAlready, kCreateAnswerFailure, PeerConnectionErrorType::kInvalidStateError);
        return;
    }
    GenerateDescription(false, onSuccess, onError, options);
}

// Builds the SDP for both offers and answers, registers a socket for each of its sections and
// passes the description to onSuccess. It does not become the local description here; the caller
// still has to give it to SetLocalDescription, which will check it against the entries made here.
// Failures go to onError, after which nothing has been registered.
void RtcPeerConnection::GenerateDescription(bool isOffer, const RtcSessionDescriptionCallback& onSuccess,
                                            const RtcPeerConnectionErrorCallback& onError,
                                            const std::shared_ptr<RtcOfferOptions>& options) {
    const char* name = isOffer ? kCreateOfferFailure : kCreateAnswerFailure;
    std::shared_ptr<WebrtcSdpBuilder> builder;
    std::string reason;
    if (!TryInitializeSdpBuilder(options, &builder, &reason)) {
        ReportError(onError, reason, name);
        return;
    }

    builder->SetOptions(options);
    if (isOffer) {
        // Encryption is on unless the options turn it off: unset and true both give SDES, and only
        // an explicit false gives none.
        const bool encrypted = !options->isEncrypted || *options->isEncrypted;
        builder->SetEncryptionType(encrypted ? protocol::sdp::SdpEncryptionType::kSdes
                                             : protocol::sdp::SdpEncryptionType::kNone);
    } else {
        // An answer is built against the remote offer and sets no encryption type itself.
        // CreateAnswer has made sure that there is a remote description.
        builder->SetOfferSdp(remoteDescription_->sdp);
    }
    // The builder only reads the factory; it takes it as a mutable pointer.
    builder->SetTimeSeriesBuilderFactory(
        std::const_pointer_cast<statistics::TimeSeriesBuilderFactory>(timeSeriesBuilderFactory_));
    builder->SetStunPasswordManagersBySocketId(webrtcManagersBySocketId_->stunPasswordManagersBySocketId);
    builder->SetSocketId(sharedSocketProxy_->GetSocketId());
    const auto& digest =
        iceAgent_->GetDtlsContextManager()->GetTlsCertificateAndRsaKey()->GetCertificateMessageDigest();
    // Publishes the digest of the certificate from the ICE agent's DTLS context, so the remote
    // peer can match the certificate it sees in the DTLS handshake with this description.
    builder->SetFingerprintString(
        protocol::dtls::FingerprintVerifier::GenerateSdpFingerprintString(digest.data(), digest.size()));

    std::shared_ptr<protocol::sdp::SdpBuilder> sdpBuilder;
    // Nothing has been registered up to this point, so a failed generation leaves the socket
    // collection unchanged.
    if (!builder->TryGenerateSdp(&sdpBuilder)) {
        ReportError(onError, isOffer ? "Unable to create SDP Offer" : "Unable to create SDP Answer", name);
        return;
    }
    const auto sdp = sdpBuilder->BuildSdp();

    const auto& statistics = webrtcSocketDecoratorFactories_->statisticsUpdatingSocketDecoratorFactory;
    // One statistics decorator around the connection's shared socket decorator serves all
    // sections. They therefore have the same socket id, and RegisterSockets starts reading once.
    const std::shared_ptr<network::ISocket> socket =
        StatisticsUpdatingSocketDecorator::CreateStatisticsUpdatingSocketDecorator(
            sharedSocketDecorator_, statistics->pointFactory, timeSeriesBuilderFactory_,
            statistics->eventHandlerFactory, statistics->logger);
    std::map<unsigned int, std::shared_ptr<SocketAndDisposable>> sockets;
    // Makes one entry per section, keyed by the section's number in the builder. The map is
    // ordered, and RegisterSockets relies on that order to pair entries with sections.
    for (const auto& mediaBuilder : sdpBuilder->GetSdpMediaBuilders()) {
        auto entry = std::make_shared<SocketAndDisposable>();
        entry->socket = socket;
        entry->disposable = std::make_unique<disposable::DisposableList>();
        sockets.emplace(mediaBuilder.first, entry);
    }
    // Done before onSuccess, so that a caller who sets the description from within the callback
    // finds the collection filled.
    RegisterSockets(sockets, sdp);

    auto description = std::make_shared<RtcSessionDescription>();
    description->type = isOffer ? RtcSdpType::kOffer : RtcSdpType::kAnswer;
    description->sdp = sdp;
    onSuccess(shared_from_this(), description);
}

// Gives the builder the sections of all local streams. Without a local stream the connection can
// only receive, so the options must not switch any kind off: with offerToReceiveAudio set to 0
// this fails. With at least one stream the offerToReceive values are not looked at here.
bool RtcPeerConnection::TryInitializeSdpBuilder(const std::shared_ptr<RtcOfferOptions>& options,
                                                std::shared_ptr<WebrtcSdpBuilder>* builder, std::string* reason) const {
    *builder = webrtcSdpBuilderFactory_->Create();
    const auto localStreams = GetLocalStreams();
    if (localStreams.empty()) {
        // An unset option counts as 1, that is, as wanted. DefaultOfferOptions, which sets only
        // audio and video, passes for this reason.
        const auto wants = [](const boost::optional<int32_t>& value) { return value.value_or(1) != 0; };
        if (!wants(options->offerToReceiveAudio) || !wants(options->offerToReceiveVideo) ||
            !wants(options->offerToReceiveApplication)) {
            *reason = "Create is called with no local stream and at least one offer to receive set to 0";
            return false;
        }
        return true;
    }
    for (const auto& stream : localStreams) {
        for (const auto& track : stream->GetTracks()) {
            const auto sdp = track->GetIStream()->GetSdp();
            // A track whose stream has no description yet adds no section and does not make the
            // call fail.
            if (!sdp) {
                continue;
            }
            for (const auto& media : sdp->GetSdpMedias()) {
                (*builder)->AddLocalStreamSdpMedia(media);
            }
        }
    }
    return true;
}

// Files a collection entry for each section and hands the section its disposable. Map entries and
// SDP sections are paired by position, and the walk stops at the shorter of the two. With three
// sections on one socket the result is three entries, one reading socket and one element in
// sockets_.
void RtcPeerConnection::RegisterSockets(std::map<unsigned int, std::shared_ptr<SocketAndDisposable>>& sockets,
                                        const std::shared_ptr<Sdp>& sdp) {
    std::unordered_map<network::SocketId, std::shared_ptr<network::ISocketReaderWriter>> readerWriters;
    auto entry = sockets.begin();
    const auto& medias = sdp->GetSdpMedias();
    for (std::size_t i = 0; entry != sockets.end() && i < medias.size(); ++entry, ++i) {
        const auto& socket = entry->second->socket;
        const auto& socketId = socket->GetSocketId();
        auto found = readerWriters.find(socketId);
        if (found == readerWriters.end()) {
            // The collection reads and writes through the socket itself.
            found = readerWriters.emplace(socketId, socket).first;
            // Runs only for the first section that uses a socket id; later sections find the id in
            // the map and reuse the same reader.
            socket->StartReading();
        }
        auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
        container->media = medias[i];
        // Each section gets its own container even when the socket is shared, so that its section
        // can be swapped on its own later.
        AddEntry(*sdpMediaAndSocketsCollection_, container, {found->second});
        // Keeps the first socket for an id, since emplace does not replace an existing key.
        // Cleanup closes the sockets through this map.
        sockets_.emplace(socketId, socket);
        // Ties the disposable to the section and not to the connection. It moves on to the new
        // section when TryUpdateSdpMediaAndSocketsCollection replaces this one.
        medias[i]->AddDisposableRegistration(std::move(entry->second->disposable));
    }
}

// ---- applying descriptions ------------------------------------------------------------------------

bool RtcPeerConnection::VerifySessionDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                                 std::string* reason) const {
    // Checks in the order in which the parts are needed: pointer, type, SDP, then the verifier.
    // The later set-up dereferences the type and the SDP without asking again.
    if (!description) {
        *reason = "Unable to set description since it is null.";
        return false;
    }
    if (!description->type) {
        *reason = "Unable to set description since the type is null.";
        return false;
    }
    if (!description->sdp) {
        *reason = "Unable to set description since the SDP is null.";
        return false;
    }
    std::string verifierReason;
    // The verifier's own reason is wrapped into the message, so the caller learns which rule was
    // broken.
    if (!sdpVerifier_->VerifySdp(description->sdp, &verifierReason)) {
        *reason = "SDP verification failed: [" + verifierReason + "]";
        return false;
    }
    return true;
}

// Checks that a description fits the entries made for the offer or answer: as many sections, the
// same media type at each position, and for each active section an entry of its kind. It only
// reads, so it can be used on a candidate description before anything is stored. The same check is
// run again on the evaluated descriptions.
bool RtcPeerConnection::VerifySdpMediaAndSocketsCollection(const std::shared_ptr<RtcSessionDescription>& description,
                                                           std::string* reason) const {
    const auto& entries = sdpMediaAndSocketsCollection_->mediaAndSockets;
    // No entries means no offer or answer was made here and no collection was handed in, so there
    // is nothing the description could contradict.
    if (entries.empty()) {
        return true;
    }
    const auto& medias = description->sdp->GetSdpMedias();
    if (medias.size() != entries.size()) {
        std::ostringstream text;
        text << "The number of media sections in the SDP being set [" << medias.size()
             << "] doesn't match the number of media sections created by this peer as an offer/answer ["
             << entries.size() << "]";
        *reason = text.str();
        return false;
    }
    // Sections are matched by position: audio then video does not fit entries for video then
    // audio, although the counts agree.
    for (std::size_t i = 0; i < medias.size(); ++i) {
        const auto kind = MediaTypeOf(medias[i]);
        const auto entryKind = MediaTypeOf(entries[i].container->media);
        if (kind != entryKind) {
            std::ostringstream text;
            text << "Media type [" << kind << "] has to match media type in the socket collection [" << entryKind
                 << "], but it didn't.";
            *reason = text.str();
            return false;
        }
    }
    // The type check above sees all unknown kinds as equal. Counting by kind key also compares
    // their media text, so two unknown sections with different texts are told apart here.
    const auto active = SdpAccessHelper::GetActiveMedias(description->sdp);
    std::unordered_map<std::string, std::size_t> activeByKind;
    std::unordered_map<std::string, std::size_t> entriesByKind;
    for (const auto& media : active) {
        ++activeByKind[MediaKindKey(media)];
    }
    for (const auto& entry : entries) {
        ++entriesByKind[MediaKindKey(entry.container->media)];
    }
    std::size_t matched = 0;
    for (const auto& kind : activeByKind) {
        const auto found = entriesByKind.find(kind.first);
        // Each kind contributes the smaller of its two counts. With two active sections of a kind
        // and one entry for it, 1 is matched, which is short of 2, and the description is refused.
        matched += std::min(kind.second, found == entriesByKind.end() ? std::size_t{0} : found->second);
    }
    if (matched != active.size()) {
        TAVRIN_DEBUG_ASSERT(false, "The number of active medias [" << active.size()
                                                                   << "] and matched sdp media and sockets [" << matched
                                                                   << "] need to be the same");
        return false;
    }
    return true;
}

// Makes the entries point at the sections of the given description, keeping their sockets. Where a
// section lists candidates, they have to cover the local ports of the entry's sockets; otherwise
// this returns false. The registrations of the old section move to the new one, so they go on for
// as long as the new section is held.
bool RtcPeerConnection::TryUpdateSdpMediaAndSocketsCollection(
    const std::shared_ptr<RtcSessionDescription>& description) {
    auto& entries = sdpMediaAndSocketsCollection_->mediaAndSockets;
    const auto& medias = description->sdp->GetSdpMedias();
    for (std::size_t i = 0; i < entries.size() && i < medias.size(); ++i) {
        auto& entry = entries[i];
        const auto& media = medias[i];
        // The very same section object is left alone. This is the usual case when a generated
        // offer is set unchanged, and it avoids a transfer from a section to itself.
        if (entry.container->media == media) {
            continue;
        }
        std::vector<uint16_t> ports;
        SdpAccessHelper::VisitAttributeValues<protocol::sdp::SdpCandidateAttributeValue>(
            media, SdpAttributeValueType::kCandidate,
            [&ports](const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>& candidate) {
                ports.push_back(candidate->GetContent().Port.GetValue());
            });
        // A section without candidates is accepted without a port check, since it makes no
        // statement about ports.
        if (!ports.empty()) {
            // Fewer candidates than distinct sockets cannot cover all of them, so this is refused
            // before ports are compared.
            if (ports.size() < DistinctSocketCount(entry)) {
                return false;
            }
            std::unordered_set<network::SocketId> seen;
            for (const auto& socket : entry.sockets) {
                // Looks at each socket id once. Null sockets are passed over here, as they were in
                // the count above.
                if (!socket || !seen.insert(socket->GetSocketId()).second) {
                    continue;
                }
                const auto endpoint = socket->GetLocalEndpoint();
                const uint16_t port = endpoint ? endpoint->GetPort().GetValue() : 0;
                // For a socket on port 5000, candidates for 5000 and 6000 pass, while a single one
                // for 6000 fails. A socket without a local endpoint is looked up as port 0.
                if (std::find(ports.begin(), ports.end(), port) == ports.end()) {
                    return false;
                }
            }
        }
        // Transferred before the container lets go of the old section, which might otherwise be
        // released and take its registrations along.
        if (entry.container->media) {
            entry.container->media->TransferDisposableRegistration(media);
        }
        entry.container->media = media;
    }
    return true;
}

void RtcPeerConnection::PopulateEffectiveMediaAndSocketsCollection() {
    // The effective collection is filled once per attempt. The failure paths of both Set methods
    // empty it, so that another attempt gets past this check.
    TAVRIN_CHECK(effectiveSdpMediaAndSocketsCollection_->mediaAndSockets.empty(),
                 "This method shouldn't be called if there are any media and sockets in the "
                 "effectiveSdpMediaAndSocketsCollection_");
    for (const auto& entry : sdpMediaAndSocketsCollection_->mediaAndSockets) {
        if (!IsInactive(entry.container->media)) {
            // Shares the container with the full collection. Both then see the same section, and a
            // section swapped in one is swapped in the other.
            AddEntry(*effectiveSdpMediaAndSocketsCollection_, entry.container, entry.sockets);
        }
    }
}

// Reads the address rules from the local description, which therefore has to be set before. Only
// the first rule counts: if it is an allow rule, its addresses alone are let through. Without a
// rule, or with a first rule of another kind, all addresses are allowed.
std::shared_ptr<const network::IIpAddressFilter> RtcPeerConnection::CreateIpAddressFilter() const {
    std::vector<std::shared_ptr<protocol::sdp::SdpXIpAddressRulesAttributeValue>> rules;
    SdpAccessHelper::VisitAttributeValues<protocol::sdp::SdpXIpAddressRulesAttributeValue>(
        localDescription_->sdp, SdpAttributeValueType::kXIpAddressRules,
        [&rules](const std::shared_ptr<protocol::sdp::SdpXIpAddressRulesAttributeValue>& value) {
            rules.push_back(value);
        });
    if (rules.empty() ||
        rules.front()->GetContent().CommandType != protocol::sdp::SdpXIpAddressRulesAttributeValueContent::kAllow) {
        return std::make_shared<network::IpAddressAllowAllFilter>();
    }
    const auto& addresses = rules.front()->GetContent().AddressSet;
    return std::make_shared<network::IpAddressAllowFilter>(
        std::vector<std::string>(addresses.begin(), addresses.end()));
}

// Routes packets that carry the local ICE user name on the shared port to this connection's
// decorator. The name is taken from the first section, so the caller must not pass a description
// without sections.
void RtcPeerConnection::RegisterLocalIceUsername(const std::shared_ptr<RtcSessionDescription>& description) {
    const auto& medias = description->sdp->GetSdpMedias();
    std::string username;
    // Sockets handed in with the description (a master/slave group's slave on its umbrella's socket)
    // are read through the decorator of the connection that owns them, which has bound the same user
    // name: this connection's own decorator receives nothing.
    if (transportsOnHandedSockets_) {
        return;
    }
    // A description without ICE, as a master/slave group's master has, has no transport of its own
    // on the shared port: there is nothing to route to it.
    if (!SdpAccessHelper::TryGetUsername(medias.front(), &username) || username.empty()) {
        return;
    }
    // The task may run after the connection has gone, so it holds only a weak pointer to it. It
    // does hold the description, as the registrations are to be attached to its sections.
    const std::weak_ptr<RtcPeerConnection> weak = shared_from_this();
    const auto proxy = sharedSocketProxy_;
    // The demultiplexer is changed in a task given to the shared socket's dispatcher and not on
    // the calling thread. The user name may therefore not be bound yet when this method returns.
    proxy->Dispatch(
        [weak, username, description]() {
            const auto self = weak.lock();
            // Cleanup may have run between the dispatch and this point and have reset both
            // pointers.
            if (!self || !self->sharedSocketProxy_ || !self->sharedSocketDecorator_) {
                return;
            }
            auto registration =
                self->sharedSocketProxy_->GetDemultiplexer()->AddSocket(username, self->sharedSocketDecorator_);
            // Each section gets a clone of its own, so the route is tied to the sections and not
            // to this task, whose own handle ends with it.
            for (const auto& media : description->sdp->GetSdpMedias()) {
                media->AddDisposableRegistration(registration->Clone());
            }
        },
        "void RtcPeerConnection::RegisterLocalIceUsername(const std::shared_ptr<RtcSessionDescription>&)");
}

// Makes the builder for the media streams and gives it all that is known with only the local
// description set. The kind of builder depends on the master/slave attribute of that description.
// The remote description, the effective collection and the callbacks follow in
// TryBuildWithMediaStreamBuilder, which uses the builder up.
void RtcPeerConnection::PrepareMediaStreamBuilder(const std::shared_ptr<const network::IIpAddressFilter>& filter) {
    if (localDescription_->sdp->ContainsAttributeLines(SdpAttributeValueType::kXMasterSlave)) {
        mediaStreamBuilder_ =
            mediaStreamBuilderFactory_->CreateMasterSlaveMediaStreamBuilder(rtcPeerConnectionBuilderFactory_);
    } else {
        mediaStreamBuilder_ = mediaStreamBuilderFactory_->CreateWebrtcMediaStreamBuilder();
    }
    // InitializeFromSockets comes last in the chain, after the collection, the proxy and the
    // managers have been handed over.
    mediaStreamBuilder_->WithLocalSdp(localDescription_)
        .WithSdpMediaAndSocketsCollection(sdpMediaAndSocketsCollection_)
        .WithSharedSocketProxy(sharedSocketProxy_)
        .WithPeerConnectionId(peerConnectionId_)
        .WithWebrtcManagersBySocketId(webrtcManagersBySocketId_)
        .WithRtpTimeSeriesBuilderFactory(rtpTimeSeriesBuilderFactory_)
        .WithTimeSeriesBuilderFactory(timeSeriesBuilderFactory_)
        .WithTimerFactory(timerFactory_)
        .WithIceAgent(iceAgent_)
        .WithIpAddressFilter(filter)
        .WithFinalPayloadFilters(finalPayloadFilters_)
        .InitializeFromSockets();
}

void RtcPeerConnection::SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                            const RtcPeerConnectionSuccessCallback& onSuccess,
                                            const RtcPeerConnectionErrorCallback& onError,
                                            const std::shared_ptr<SdpMediaAndSocketsCollection>& collection) {
    // The given collection takes the place of the connection's own, so the description is checked
    // against the entries handed in.
    sdpMediaAndSocketsCollection_ = collection;
    // Has to be set before the call below, where RegisterLocalIceUsername reads it and then leaves
    // the user name to the connection that owns the sockets.
    transportsOnHandedSockets_ = true;
    SetLocalDescription(description, onSuccess, onError);
}

// Checks the description, stores it, prepares ICE and the stream builder, and builds the media if
// the remote description is already there. It can succeed only once per connection; after a
// failure it may be called again. One of the two callbacks is called before the method returns.
void RtcPeerConnection::SetLocalDescription(const std::shared_ptr<RtcSessionDescription>& description,
                                            const RtcPeerConnectionSuccessCallback& onSuccess,
                                            const RtcPeerConnectionErrorCallback& onError) {
    if (localDescription_) {
        ReportError(onError,
                    "Local Description has already be set. It is not currently supported to set it more than once.",
                    kSetLocalFailure);
        return;
    }
    if (signalingState_ == RtcSignalingStateType::kClosed) {
        ReportError(onError, kClosedAlready, kSetLocalFailure);
        return;
    }
    std::string reason;
    // The order of the two checks matters: the second one dereferences the SDP that the first one
    // has found to be present.
    if (!VerifySessionDescription(description, &reason) || !VerifySdpMediaAndSocketsCollection(description, &reason)) {
        ReportError(onError, reason, kSetLocalFailure);
        return;
    }
    // Done while localDescription_ is still empty, so a refusal here needs no undoing of that
    // member.
    if (!TryUpdateSdpMediaAndSocketsCollection(description)) {
        ReportError(onError, "Unable to set local description", kSetLocalFailure);
        return;
    }

    // The later steps read the description from the member; a failure puts the previous state back.
    const auto previousRemote = remoteDescription_;
    localDescription_ = description;
    // Undoes what the steps below may have changed. The remote description is put back because the
    // media set-up replaces it with its evaluated form, and the effective collection is emptied
    // because it may be filled by then.
    const auto fail = [&](const std::string& message) {
        localDescription_.reset();
        remoteDescription_ = previousRemote;
        mediaStreamBuilder_.reset();
        RemoveAllEntries(*effectiveSdpMediaAndSocketsCollection_);
        ReportError(onError, message, kSetLocalFailure);
    };

    // Guards RegisterLocalIceUsername, which reads the first section without asking whether there
    // is one.
    if (!description->sdp->GetSdpMedias().empty()) {
        RegisterLocalIceUsername(description);
    }
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_
                              << "]: Local description set to: " << PrintedSdp(description->sdp);
    // Kept in a member because SetRemoteDescription needs the same filter when it has to make the
    // builder anew after a failure.
    ipAddressFilter_ = CreateIpAddressFilter();
    // Has to come before the media set-up below, which takes the builder from the member and
    // expects it to be there.
    PrepareMediaStreamBuilder(ipAddressFilter_);
    if (!iceAgent_->TryProvideMediaAndSocketsCollection(ipAddressFilter_, *sdpMediaAndSocketsCollection_)) {
        fail("Unable to initialize Ice Agent.");
        return;
    }
    reason.clear();
    // With no remote description yet this does nothing and returns true, so a local offer succeeds
    // here and the streams are built later, in SetRemoteDescription.
    if (!TryInitializeWhenBothSdpsAreSet(&reason)) {
        fail(reason);
        return;
    }
    // The state goes straight from new to complete, without passing through gathering. A
    // description without sections leaves it as it is, and so does an agent that has already moved
    // on from new.
    if (!localDescription_->sdp->GetSdpMedias().empty() &&
        iceAgent_->GetIceGatheringState() == RtcIceGatheringStateType::kNew) {
        iceAgent_->SetIceGatheringState(RtcIceGatheringStateType::kComplete);
    }
    onSuccess(shared_from_this());
}

// Makes, for each local stream, the version that will really be sent, chosen by what the remote
// SDP asks for. The results go into effectiveLocalStreams_, which from then on hides localStreams_
// from the getters. An exception on the way becomes a false result with a reason; streams made
// before it stay in the maps until the caller calls ForgetEffectiveLocalStreams.
bool RtcPeerConnection::TryMakeEffectiveLocalStreams(std::string* reason) {
    const auto& remoteSdp = remoteDescription_->sdp;
    try {
        for (const auto& entry : localStreams_) {
            std::shared_ptr<IMediaStream> effective;
            if (effectiveLocalStreamFactory_->HasMbrEncodingAttribute(remoteSdp)) {
                if (!effectiveLocalStreamFactory_->HandleStreamWithMbrTranscoding(entry.second, remoteSdp,
                                                                                  &effective)) {
                    // The factory had nothing to convert, so the local stream serves as its own
                    // effective stream under its own id. It skips the decorator below because
                    // AddStream has already applied it.
                    effectiveLocalStreams_.emplace(entry.first, entry.second);
                    effectiveLocalStreamIdsByLocalStreamId_[entry.first].push_back(entry.first);
                    continue;
                }
            } else {
                effectiveLocalStreamFactory_->HandleStreamWithoutMbrTranscoding(entry.second, remoteSdp, &effective);
            }
            // A stream made by the factory is a new object, so the decorator that AddStream
            // applied to the original is applied to this one too.
            if (localMediaStreamDecorator_ && *localMediaStreamDecorator_) {
                effective = (*localMediaStreamDecorator_)->Decorate(effective);
            }
            effectiveLocalStreams_.emplace(effective->GetId(), effective);
            // Records which effective streams came from which local one. RemoveStream is given the
            // local stream and finds the others through this list.
            effectiveLocalStreamIdsByLocalStreamId_[entry.first].push_back(effective->GetId());
        }
    } catch (const std::exception& exception) {
        const std::string text =
            std::string("Failed to process effective streams with exception [") + exception.what() + "]";
        TAVRIN_DEBUG_ASSERT(false, text);
        *reason = text;
        return false;
    }
    return true;
}

// Drops the effective streams and empties the id lists but keeps their keys. AddStream created one
// key per local stream, and a later attempt fills the lists again.
void RtcPeerConnection::ForgetEffectiveLocalStreams() {
    effectiveLocalStreams_.clear();
    for (auto& entry : effectiveLocalStreamIdsByLocalStreamId_) {
        entry.second.clear();
    }
}

// Works on its own copy of the description and checks it like a local one. It then makes the
// effective local streams and builds the media if the local description is set. After a failure
// the earlier state is put back, so that another remote description can be tried.
void RtcPeerConnection::SetRemoteDescription(const std::shared_ptr<RtcSessionDescription>& givenDescription,
                                             const RtcPeerConnectionSuccessCallback& onSuccess,
                                             const RtcPeerConnectionErrorCallback& onError) {
    const std::shared_ptr<RtcSessionDescription> description = OwnCopy(givenDescription);
    if (remoteDescription_) {
        ReportError(onError,
                    "Remote Description has already be set. It is not currently supported to set it more than once.",
                    kSetRemoteFailure);
        return;
    }
    if (signalingState_ == RtcSignalingStateType::kClosed) {
        ReportError(onError, kClosedAlready, kSetRemoteFailure);
        return;
    }
    std::string reason;
    if (!VerifySessionDescription(description, &reason) || !VerifySdpMediaAndSocketsCollection(description, &reason)) {
        ReportError(onError, reason, kSetRemoteFailure);
        return;
    }

    // Remembered because the media set-up may replace the local description with its evaluated
    // form and uses up the builder. The failure path compares against both.
    const auto previousLocal = localDescription_;
    const bool hadBuilder = static_cast<bool>(mediaStreamBuilder_);
    remoteDescription_ = description;
    // Set only when this call makes the effective streams, so that a failure does not drop streams
    // made earlier.
    bool madeEffectiveStreams = false;
    const auto fail = [&](const std::string& message) {
        remoteDescription_.reset();
        // The local description was replaced by its evaluated form, and with it the sections in
        // the collection. Updating with the previous description moves the registrations back to
        // its sections before the evaluated ones go.
        if (localDescription_ != previousLocal && previousLocal) {
            TryUpdateSdpMediaAndSocketsCollection(previousLocal);
        }
        localDescription_ = previousLocal;
        if (madeEffectiveStreams) {
            ForgetEffectiveLocalStreams();
        }
        RemoveAllEntries(*effectiveSdpMediaAndSocketsCollection_);
        // The failed set-up has used the builder up. Without a new one, a second attempt would
        // reach TryBuildWithMediaStreamBuilder with no builder. The local description has to be
        // back in place first, since PrepareMediaStreamBuilder reads it.
        if (hadBuilder && !mediaStreamBuilder_ && localDescription_) {
            PrepareMediaStreamBuilder(ipAddressFilter_);
        }
        ReportError(onError, message, kSetRemoteFailure);
    };

    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_
                              << "]: Remote description set to : " << PrintedSdp(description->sdp);
    // Needs the remote SDP, which decides how the streams are converted, and has to come before
    // the media set-up, which hands the effective streams to the builder.
    if (!localStreams_.empty() && effectiveLocalStreams_.empty()) {
        madeEffectiveStreams = true;
        if (!TryMakeEffectiveLocalStreams(&reason)) {
            fail(reason);
            return;
        }
    }
    reason.clear();
    if (!TryInitializeWhenBothSdpsAreSet(&reason)) {
        fail(reason);
        return;
    }
    onSuccess(shared_from_this());
}

// ---- media set-up ---------------------------------------------------------------------------------

bool RtcPeerConnection::TryInitializeWhenBothSdpsAreSet(std::string* reason) {
    // The first description to arrive ends here with success. The second one, whichever side it is
    // from, gets past this point.
    if (!localDescription_ || !remoteDescription_) {
        return true;
    }
    // The set-up takes one effective local stream at most. None is allowed too, for a connection
    // that only receives.
    if (effectiveLocalStreams_.size() >= 2) {
        *reason = "We do not expect more than one local stream [" + std::to_string(effectiveLocalStreams_.size()) + "]";
        return false;
    }
    TAVRIN_CHECK_AT_LEVEL(localDescription_->type && remoteDescription_->type, logging::LogLevel::Warn,
                          "Other verifications should ensure that we have types on both local and remote descriptions");

    std::shared_ptr<Sdp> evaluatedLocalSdp;
    std::shared_ptr<Sdp> evaluatedRemoteSdp;
    bool evaluated = false;
    // The evaluator takes the offer first and the answer second, so the arguments are swapped when
    // the remote side made the offer. The out parameters are swapped with them, which keeps local
    // and remote results in the right variables. If neither side is an offer, the set-up fails.
    if (*localDescription_->type == RtcSdpType::kOffer) {
        evaluated = sdpEvaluator_->TryEvaluate(localDescription_->sdp, remoteDescription_->sdp, &evaluatedLocalSdp,
                                               &evaluatedRemoteSdp);
    } else if (*remoteDescription_->type == RtcSdpType::kOffer) {
        evaluated = sdpEvaluator_->TryEvaluate(remoteDescription_->sdp, localDescription_->sdp, &evaluatedRemoteSdp,
                                               &evaluatedLocalSdp);
    } else {
        std::ostringstream text;
        text << "We should have one offer and one answer from our SDPs, but our local has type ["
             << *localDescription_->type << "] and our remote has type [" << *remoteDescription_->type << "]";
        *reason = text.str();
        return false;
    }
    if (!evaluated) {
        *reason = "Failed to evaluate both offer and answer SDPs";
        return false;
    }

    // The evaluated SDPs go into new description objects with the types of the originals. The
    // members are not replaced until the checks in TryBuildWithMediaStreamBuilder have passed.
    auto evaluatedLocal = std::make_shared<RtcSessionDescription>();
    evaluatedLocal->type = localDescription_->type;
    evaluatedLocal->sdp = evaluatedLocalSdp;
    auto evaluatedRemote = std::make_shared<RtcSessionDescription>();
    evaluatedRemote->type = remoteDescription_->type;
    evaluatedRemote->sdp = evaluatedRemoteSdp;

    if (evaluatedRemoteSdp->ContainsAttributeLines(SdpAttributeValueType::kXPlaylist) &&
        evaluatedRemoteSdp->GetSdpMedias().empty()) {
        // The streaming builder's collaborators are not among this connection's.
        *reason = "Unable to build a streaming media stream for a playlist description";
        return false;
    }
    // The evaluated remote side decides between the two kinds of set-up here, while
    // PrepareMediaStreamBuilder chose the builder by the local side.
    if (evaluatedRemoteSdp->ContainsAttributeLines(SdpAttributeValueType::kXMasterSlave)) {
        return TryInitializeMasterSlaveMediaStream(evaluatedLocal, evaluatedRemote, reason);
    }
    return TryInitializeWebrtcMediaStream(evaluatedLocal, evaluatedRemote, reason);
}

bool RtcPeerConnection::TryInitializeMasterSlaveMediaStream(
    const std::shared_ptr<RtcSessionDescription>& evaluatedLocal,
    const std::shared_ptr<RtcSessionDescription>& evaluatedRemote, std::string* reason) {
    return TryBuildWithMediaStreamBuilder(true, evaluatedLocal, evaluatedRemote, reason);
}

bool RtcPeerConnection::TryInitializeWebrtcMediaStream(const std::shared_ptr<RtcSessionDescription>& evaluatedLocal,
                                                       const std::shared_ptr<RtcSessionDescription>& evaluatedRemote,
                                                       std::string* reason) {
    return TryBuildWithMediaStreamBuilder(false, evaluatedLocal, evaluatedRemote, reason);
}

// The common set-up for both kinds: takes the prepared builder, moves the connection over to the
// evaluated descriptions, adds the remaining inputs and callbacks and builds the streams. A false
// return may leave the members changed; the fail steps in SetLocalDescription and
// SetRemoteDescription put them back.
bool RtcPeerConnection::TryBuildWithMediaStreamBuilder(bool masterSlave,
                                                       const std::shared_ptr<RtcSessionDescription>& evaluatedLocal,
                                                       const std::shared_ptr<RtcSessionDescription>& evaluatedRemote,
                                                       std::string* reason) {
    TAVRIN_CHECK_AT_LEVEL(mediaStreamBuilder_, logging::LogLevel::Warn, "mediaStreamBuilder_ needs to be set");
    // The builder serves for one build. The reset after the move leaves the member empty on every
    // way out, which SetRemoteDescription checks to decide whether a new one is needed.
    const auto builder = std::move(mediaStreamBuilder_);
    mediaStreamBuilder_.reset();

    if (!VerifySessionDescription(evaluatedRemote, reason) ||
        !VerifySdpMediaAndSocketsCollection(evaluatedRemote, reason)) {
        return false;
    }
    remoteDescription_ = evaluatedRemote;
    // The evaluated local description has to fit the entries and then takes them over. This has to
    // come before the effective collection is filled, so that inactive sections are judged by the
    // evaluated result and not by the original description.
    if (!VerifySessionDescription(evaluatedLocal, reason) ||
        !VerifySdpMediaAndSocketsCollection(evaluatedLocal, reason) ||
        !TryUpdateSdpMediaAndSocketsCollection(evaluatedLocal)) {
        return false;
    }
    localDescription_ = evaluatedLocal;
    PopulateEffectiveMediaAndSocketsCollection();

    const std::weak_ptr<RtcPeerConnection> weak = shared_from_this();
    // In a master/slave set-up the readiness events are raised on each report; otherwise once,
    // when the expected number is reached.
    const bool everyCall = remoteDescription_->sdp->ContainsAttributeLines(SdpAttributeValueType::kXMasterSlave);
    // The builder reports a send pipeline for every section but a receive-only one: counting those
    // too would keep a connection with a receive-only section from ever being ready to send.
    uint64_t expectedPipelines = 0;
    for (const auto& entry : effectiveSdpMediaAndSocketsCollection_->mediaAndSockets) {
        // For two send-receive sections and one receive-only section this gives 2, so the second
        // pipeline report raises the event.
        expectedPipelines += IsReceiveOnly(entry.container->media) ? 0 : 1;
    }
    // Counts distinct sockets and not sections: three active sections on the one shared socket
    // give 1.
    const uint64_t expectedSockets = effectiveSdpMediaAndSocketsCollection_->containersBySocket.size();
    // The callbacks hold the connection weakly, so pipelines that keep them do not keep the
    // connection alive. A report that arrives after its end is dropped.
    const auto pipelineInitialized = [weak, everyCall, expectedPipelines]() {
        if (const auto self = weak.lock()) {
            self->OnRtpPipelineInitialized(everyCall, expectedPipelines);
        }
    };
    const auto readyToReceiveRtp = [weak, everyCall, expectedSockets]() {
        if (const auto self = weak.lock()) {
            self->OnReadyToReceiveRtpPackets(everyCall, expectedSockets);
        }
    };
    const auto readyToSendRtcp = [weak]() {
        if (const auto self = weak.lock()) {
            self->readyToSendRtcpPacketsEventHandler_->Trigger();
        }
    };
    const auto readyToReceiveRtcp = [weak](const network::SocketId& socketId) {
        if (const auto self = weak.lock()) {
            self->readyToReceiveRtcpPacketsEventHandler_->Trigger(socketId);
        }
    };

    // Replaces the collection given in PrepareMediaStreamBuilder, which still had the inactive
    // sections in it.
    builder->WithLocalSdp(evaluatedLocal)
        .WithRemoteSdp(evaluatedRemote)
        .WithSdpMediaAndSocketsCollection(effectiveSdpMediaAndSocketsCollection_);
    if (masterSlave) {
        builder->WithTimeSeriesBuilderFactory(timeSeriesBuilderFactory_)
            .WithStunUsernameRegistry(stunUsernameRegistry_)
            .WithFinalPayloadFilters(finalPayloadFilters_);
    } else {
        builder->WithStunUsernameRegistry(stunUsernameRegistry_)
            .WithFinalPayloadFilters(finalPayloadFilters_)
            .WithThreadSafeDispatcher(dispatcherFactory_->EnsureThreadSafety(
                std::static_pointer_cast<threading::IDispatcher>(sharedSocketProxy_)))
            .WithTimerFactory(timerFactory_);
    }
    builder->WithRtpPipelineInitializedCallback(pipelineInitialized)
        .WithReadyToReceiveRtpPacketsCallback(readyToReceiveRtp)
        .WithReadyToSendRtcpPacketsCallback(readyToSendRtcp)
        .WithReadyToReceiveRtcpPacketsCallback(readyToReceiveRtcp);
    if (!masterSlave && steamEndingStreams_) {
        builder->WithSteamEndingStreams(*steamEndingStreams_);
    }
    for (const auto& stream : effectiveLocalStreams_) {
        builder->AddLocalMediaStream(stream.second);
    }

    std::shared_ptr<IMediaStream> remoteStream;
    boost::optional<std::shared_ptr<IMediaStream>> secondStream;
    std::unique_ptr<disposable::DisposableList> disposables;
    try {
        if (!builder->TryBuildMediaStream(&remoteStream, &secondStream, &disposables, reason)) {
            return false;
        }
    } catch (const std::exception& exception) {
        // A failed check while building fails the operation: its caller still hears of it.
        *reason = std::string("Unable to build the media stream: ") + exception.what();
        return false;
    }
    // The second stream is optional. It is kept here, where the connection holds on to it until
    // Cleanup, and is not listed among the remote streams.
    if (secondStream && *secondStream) {
        destinationPipelineHeadMediaStreams_.push_back(*secondStream);
    }
    if (disposables) {
        // What the build has to undo later becomes part of the connection's own list and ends with
        // it.
        disposables_->AddDisposable(std::move(disposables));
    }
    // A build without a remote stream is still a success: there is then just nothing to register
    // or announce.
    if (remoteStream) {
        RegisterRemoteStream(remoteStream);
    }
    return true;
}

void RtcPeerConnection::RegisterRemoteStream(const std::shared_ptr<IMediaStream>& stream) {
    // Stored before the event is raised, so that a listener asking for the stream by its id finds
    // it.
    remoteStreams_[stream->GetId()] = stream;
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: Remote Stream [" << Printed(*stream) << "]";
    // A stream without tracks is stored but not announced.
    if (!stream->GetTracks().empty()) {
        addStreamEventHandler_->Trigger(shared_from_this(), stream);
    }
}

// Adding to the atomic counter and using the returned value gives each report its own number, also
// when several threads report at once. With 2 expected, the first call gives 1 and stays silent,
// the second gives 2 and raises the event, and a third gives 3 and stays silent again.
void RtcPeerConnection::OnRtpPipelineInitialized(bool everyCall, uint64_t expected) {
    const auto count = readyToSendRtpPacketsCount_.fetch_add(1) + 1;
    if (everyCall || count == expected) {
        readyToSendRtpPacketsEventHandler_->Trigger();
    }
}

// Counts as OnRtpPipelineInitialized does, with its own counter and the number of sockets as the
// target.
void RtcPeerConnection::OnReadyToReceiveRtpPackets(bool everyCall, uint64_t expected) {
    const auto count = readyToReceiveRtpPacketsCount_.fetch_add(1) + 1;
    if (everyCall || count == expected) {
        readyToReceiveRtpPacketsEventHandler_->Trigger();
    }
}

// ---- ICE candidates and configuration -------------------------------------------------------------

RtcIceGatheringStateType RtcPeerConnection::GetIceGatheringState() const {
    return iceAgent_->GetIceGatheringState();
}

RtcIceConnectionStateType RtcPeerConnection::GetIceConnectionState() const {
    return iceAgent_->GetIceConnectionState();
}

const container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>& RtcPeerConnection::GetLocalIceCandidates() const {
    // Returns the agent's own list by reference. It stays valid only as long as the agent does,
    // and it can grow while it is being read.
    return iceAgent_->GetLocalIceCandidates();
}

void RtcPeerConnection::UpdateIce(const std::shared_ptr<RtcConfiguration>& configuration) {
    iceAgent_->UpdateIce(configuration);
    // Printing the configuration shows the servers' user names, while the stream operator of
    // RtcIceServer replaces credentials with "***".
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: UpdateIce with [" << *configuration << "]";
}

// Passes a remote candidate to the ICE agent and registers it for the section it belongs to. Both
// descriptions have to be set, because the registration needs the credentials of both sides. The
// section is found by sdpMLineIndex alone, which counts from 0.
void RtcPeerConnection::AddIceCandidate(const std::shared_ptr<RtcIceCandidate>& candidate,
                                        const RtcPeerConnectionSuccessCallback& onSuccess,
                                        const RtcPeerConnectionErrorCallback& onError) {
    if (!localDescription_ || !remoteDescription_) {
        TAVRIN_DEBUG_ASSERT(false, "The status of local description [" << SetText(static_cast<bool>(localDescription_))
                                                                       << "] and remote description ["
                                                                       << SetText(static_cast<bool>(remoteDescription_))
                                                                       << "] having been set both need to be true");
        ReportError(onError, "local or remote description have not been set", kAddIceCandidateFailure,
                    PeerConnectionErrorType::kInvalidStateError);
        return;
    }
    const auto& entries = sdpMediaAndSocketsCollection_->mediaAndSockets;
    const std::size_t index = candidate->sdpMLineIndex;
    const auto& localMedias = localDescription_->sdp->GetSdpMedias();
    const auto& remoteMedias = remoteDescription_->sdp->GetSdpMedias();
    // Checked before the agent sees the candidate, so a bad index changes nothing. With two
    // entries the highest index accepted is 1.
    if (index >= entries.size()) {
        TAVRIN_DEBUG_ASSERT(false, "sdpMLineIndex [" << index << "] is greater than or equal to number of sdpMedias ["
                                                     << entries.size() << "]");
        ReportError(onError, "sdpMLineIndex is too big", kAddIceCandidateFailure);
        return;
    }
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: Adding Ice Candidate : " << Printed(*candidate);
    std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue> parsed;
    // The agent also returns the candidate in parsed form, which the registry takes further down.
    if (!iceAgent_->AddIceCandidate(candidate, &parsed)) {
        ReportError(onError, "Unable to Add Ice Candidate", kAddIceCandidateFailure);
        return;
    }
    // Both descriptions have passed the section-count check against the collection; a description
    // with fewer sections can only come from a collection handed in with the description.
    if (index >= localMedias.size() || index >= remoteMedias.size()) {
        ReportError(onError, "sdpMLineIndex is too big", kAddIceCandidateFailure);
        return;
    }
    std::string mid;
    // In a bundle several sections share one transport. A candidate for a section that has given
    // up its own needs no pair of its own, so it counts as added although it is not registered.
    if (SdpAccessHelper::TryGetMid(remoteMedias[index], &mid) &&
        BundleTransport::BundledAwayMids(remoteDescription_->sdp, *sdpMediaAndSocketsCollection_).count(mid) != 0) {
        TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: Leaving out the candidate of section [" << mid
                                  << "], whose transport is bundled away";
        onSuccess(shared_from_this());
        return;
    }
    const auto localCredentials = SdpAccessHelper::TryGetIceCredentialsCollection(localMedias);
    const auto remoteCredentials = SdpAccessHelper::TryGetIceCredentialsCollection(remoteMedias);
    // Whether RTP and RTCP share a port is read from the remote section, since the candidate is an
    // address of the remote side.
    const bool rtcpMux = remoteMedias[index]->ContainsAttributeLines(SdpAttributeValueType::kRtcpMux);
    // Credentials, entry and section are all picked with the same index, so the three lists have
    // to run in the same order as the sections of the descriptions.
    remoteCandidateRegistry_->RegisterRemoteCandidate(
        parsed, rtcpMux, remoteCredentials[index], localCredentials[index], entries[index], webrtcManagersBySocketId_);
    onSuccess(shared_from_this());
}

// ---- media streams --------------------------------------------------------------------------------

const RtcPeerConnection::StreamMap& RtcPeerConnection::ChosenLocalStreams() const {
    // Before the remote description is set there are no effective streams and the ones added by
    // the caller are used. Once there are some, they replace the local ones as a whole and the two
    // sets are not mixed.
    return effectiveLocalStreams_.empty() ? localStreams_ : effectiveLocalStreams_;
}

// Returns a new vector that shares the streams, so the caller may add or remove streams while
// walking it. What it contains changes when the effective streams are made.
std::vector<std::shared_ptr<IMediaStream>> RtcPeerConnection::GetLocalStreams() const {
    std::vector<std::shared_ptr<IMediaStream>> streams;
    const auto& chosen = ChosenLocalStreams();
    streams.reserve(chosen.size());
    for (const auto& entry : chosen) {
        streams.push_back(entry.second);
    }
    return streams;
}

std::vector<std::shared_ptr<IMediaStream>> RtcPeerConnection::GetRemoteStreams() const {
    std::vector<std::shared_ptr<IMediaStream>> streams;
    streams.reserve(remoteStreams_.size());
    for (const auto& entry : remoteStreams_) {
        streams.push_back(entry.second);
    }
    return streams;
}

// Local streams come first, then the remote ones. Local means the set picked by
// ChosenLocalStreams.
std::vector<std::shared_ptr<IMediaStream>> RtcPeerConnection::GetStreams() const {
    const auto& chosen = ChosenLocalStreams();
    std::vector<std::shared_ptr<IMediaStream>> streams;
    streams.reserve(chosen.size() + remoteStreams_.size());
    for (const auto& entry : chosen) {
        streams.push_back(entry.second);
    }
    for (const auto& entry : remoteStreams_) {
        streams.push_back(entry.second);
    }
    return streams;
}

uint32_t RtcPeerConnection::GetNumberOfLocalStreams() const {
    return static_cast<uint32_t>(ChosenLocalStreams().size());
}

// Also looks into localStreams_ when effective streams hide them, so a stream can be found by the
// id it was added with as well as by its effective one. If an id is in several maps, the effective
// stream wins, then the local and then the remote one. An id found nowhere gives null.
std::shared_ptr<IMediaStream> RtcPeerConnection::GetStreamById(MediaStreamIdType id) const {
    for (const auto* map : {&effectiveLocalStreams_, &localStreams_, &remoteStreams_}) {
        const auto found = map->find(id);
        if (found != map->end()) {
            return found->second;
        }
    }
    return nullptr;
}

// Stores a local stream to be offered later. It belongs before both descriptions: the offer takes
// its sections from the streams present at that time, and the effective streams are made when the
// remote description is set.
void RtcPeerConnection::AddStream(const std::shared_ptr<IMediaStream>& stream) {
    if (localDescription_ || remoteDescription_) {
        TAVRIN_DEBUG_ASSERT(false, "AddStream currently may not work if either local SDP is set ["
                                       << SetText(static_cast<bool>(localDescription_)) << "] or remote SDP is set ["
                                       << SetText(static_cast<bool>(remoteDescription_)) << "].");
    }
    TAVRIN_CHECK_FORMAT(signalingState_ != RtcSignalingStateType::kClosed,
                        "A stream with label [%s] was added to a closed peer connection.",
                        boost::uuids::to_string(stream->GetLabel()).c_str());
    auto held = stream;
    if (localMediaStreamDecorator_ && *localMediaStreamDecorator_) {
        // Only the held stream is decorated. The id is taken from the stream the caller passed in,
        // so RemoveStream finds the entry when given that same stream.
        held = (*localMediaStreamDecorator_)->Decorate(stream);
    }
    const auto id = stream->GetId();
    // The first stream under an id stays: emplace does not replace it when the id is added again.
    const auto inserted = localStreams_.emplace(id, held);
    if (!inserted.second) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert media stream [" << Printed(*stream)
                                                                     << "] since a stream already exists in this map ["
                                                                     << Printed(*inserted.first->second) << "]");
    }
    // Starts with an empty list, which TryMakeEffectiveLocalStreams fills with the ids of the
    // streams made from this one.
    if (!effectiveLocalStreamIdsByLocalStreamId_.emplace(id, std::vector<boost::uuids::uuid>()).second) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert media stream [" << Printed(*stream)
                                                                     << "] since an entry already exists in this map");
    }
    TAVRIN_LOG(logger_, Info) << "PC[" << peerConnectionId_ << "]: Add Stream [" << Printed(*stream) << "]";
}

// Bundles the given streams into one media stream that works through the shared socket's
// dispatcher, and adds that. Several streams passed here therefore count as one local stream,
// while separate calls give separate ones.
void RtcPeerConnection::AddStream(const std::vector<std::shared_ptr<IStream>>& streams) {
    const auto dispatcher =
        dispatcherFactory_->EnsureThreadSafety(std::static_pointer_cast<threading::IDispatcher>(sharedSocketProxy_));
    AddStream(mediaStreamFactory_->CreateMediaStream(streams, logger_, dispatcher));
}

// Takes out a local stream together with the effective streams made from it. The stream is looked
// up by its id, so the caller's undecorated object will do. The event carries the stream as the
// caller passed it.
void RtcPeerConnection::RemoveStream(const std::shared_ptr<IMediaStream>& stream) {
    TAVRIN_CHECK_FORMAT(signalingState_ != RtcSignalingStateType::kClosed,
                        "A stream with label [%s] was attempted to be removed from a closed peer connection.",
                        boost::uuids::to_string(stream->GetLabel()).c_str());
    const auto id = stream->GetId();
    localStreams_.erase(id);
    const auto effective = effectiveLocalStreamIdsByLocalStreamId_.find(id);
    if (effective != effectiveLocalStreamIdsByLocalStreamId_.end()) {
        // The effective streams have ids of their own in general, so erasing by the local id alone
        // would leave them behind, and the getters would go on returning them.
        for (const auto& effectiveId : effective->second) {
            effectiveLocalStreams_.erase(effectiveId);
        }
    }
    removeStreamEventHandler_->Trigger(shared_from_this(), stream);
}

// ---- statistics -----------------------------------------------------------------------------------

namespace {

// The series names are grouped by how they are looked up. This group and the two RTP ones are read
// directly under the connection's key prefix, while the RTCP names are read once for each
// direction. A name has to match the one the series was registered under, or it is silently left
// out.
const char* const kWebrtcSeriesNames[] = {"StunBytesSent", "StunBytesReceived", "DtlsBytesSent", "DtlsBytesReceived",
                                          "RtcpBytesSent", "RtcpBytesReceived", "PayloadBytes"};
const char* const kRtpSeriesNames[] = {
    "InterArrivalJitter", "PacketCount",         "ExpectedPacketCount", "PacketCountBeforeFirstSequenceNumber",
    "MaxSequenceNumber",  "FirstSequenceNumber", "TransmissionJitter",  "NackCountForExpiredPacket",
    "FrameCount",         "KeyFrameCount",       "TimeOfFirstFrame",    "TimeOfLastFrame",
    "RtpTimestamp"};
const char* const kRtpByteCountSeriesNames[] = {"MediaBytesSent",      "MediaBytesReceived",   "FecBytesSent",
                                                "FecBytesReceived",    "HeaderBytesSent",      "HeaderBytesReceived",
                                                "PayloadBytesSent",    "PayloadBytesReceived", "FooterBytesSent",
                                                "FooterBytesReceived", "RtpBytesSent",         "RtpBytesReceived"};
const char* const kRtcpSeriesNames[] = {"TargetBitRate",
                                        "TargetBitRateLimitationReason",
                                        "TargetBitRateLimitationSource",
                                        "FractionLost",
                                        "CumulativeNumberOfPacketsLost",
                                        "ExtendedHighestSequenceNumberReceived",
                                        "InterArrivalJitter",
                                        "LastSenderReport",
                                        "DelaySinceLastSenderReport",
                                        "PictureLossIndication",
                                        "NackCount",
                                        "RetransmissionRequestCount",
                                        "TmmbrCount",
                                        "TemporaryMaximumMediaStreamBitRate",
                                        "SenderReportCount",
                                        "ReceiverReportCount"};

// A series that is not registered or has no points is left out without an error, since a
// connection does not have every kind of traffic.
void AppendIfHasPoints(const statistics::TimeSeriesRegistry& registry, const statistics::TimeSeriesLookupKey& key,
                       std::vector<std::shared_ptr<statistics::ITimeSeries>>* list) {
    std::shared_ptr<statistics::ITimeSeries> series;
    if (registry.TryGetTimeSeries(key, &series) && series && series->GetNumberOfPoints() != 0) {
        list->push_back(series);
    }
}

}  // namespace

// The statistics are gathered when the subscription function runs, not when this method is called,
// so each run gives fresh values. The observable holds the connection weakly and reports an error
// to a subscriber who comes after its end.
std::shared_ptr<IRtcPeerConnection::StatsObservable> RtcPeerConnection::GetStats() const {
    using List = std::vector<std::shared_ptr<statistics::ITimeSeries>>;
    const std::weak_ptr<const RtcPeerConnection> weak = shared_from_this();
    // Address and id are copied now because the error text needs them when the connection no
    // longer exists.
    const void* address = this;
    const auto id = peerConnectionId_;
    return observableFactory_->CreateObservable<List, std::string>(
        [weak, address, id](const std::shared_ptr<observable::ISubscriber<List, std::string>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weak.lock();
            if (!self) {
                std::ostringstream text;
                text << "RtcPeerConnection[this=" << address << ", peer connection ID=" << id
                     << "] has already been destroyed.";
                subscriber->OnError(text.str());
                return std::make_unique<disposable::NullDisposable>();
            }
            std::string error;
            auto list = self->SynchronouslyGetStats(&error);
            if (!error.empty()) {
                // A partial list is never passed off as the connection's statistics.
                subscriber->OnError(error);
            } else {
                // The whole list goes out as one value. A connection whose descriptions are not
                // both set delivers an empty list and completes, without an error.
                subscriber->OnNext(list);
                subscriber->OnCompleted();
            }
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Collects the round-trip series of each socket and then the named series of the streams and of
// the connection. An error is told apart by *error not being empty, and the list is then empty
// too; an empty list alone is no error.
std::vector<std::shared_ptr<statistics::ITimeSeries>> RtcPeerConnection::SynchronouslyGetStats(
    std::string* error) const {
    std::vector<std::shared_ptr<statistics::ITimeSeries>> list;
    if (!localDescription_ || !remoteDescription_) {
        return list;
    }
    const auto prefix = timeSeriesBuilderFactory_->GetLookupKeyPrefix();
    const auto& pingManagers = webrtcManagersBySocketId_->stunPingManagersBySocketId;
    // Goes by socket and not by section, so sections that share a socket do not repeat its ping
    // series.
    for (const auto& entry : sdpMediaAndSocketsCollection_->containersBySocket) {
        std::shared_ptr<protocol::stun::StunPingManager> pingManager;
        if (!pingManagers || !pingManagers->TryGetPingManager(entry.first->GetSocketId(), &pingManager)) {
            std::ostringstream text;
            text << "We were unable to get ping manager for [" << entry.first->GetSocketId() << "]";
            TAVRIN_DEBUG_ASSERT(false, text.str());
            *error = text.str();
            return {};
        }
        // The round-trip times of the pairs ICE pings, labelled with their addresses, once per SSRC of
        // the user name they were checked under.
        pingManager->GetStunConnectionPingManager()->GetStunConnectionTimeSeries().Visit(
            [&](const std::shared_ptr<protocol::stun::StunConnection>& connection,
                const std::shared_ptr<statistics::ITimeSeries>& series) {
                auto entries = stunUsernameRegistry_->FindByUsername(
                    connection->GetCredentials(protocol::stun::StunLocalRemoteType::kLocal).username);
                // The pair is looked up under its local user name first and under the remote one
                // only if that finds nothing.
                if (entries.empty()) {
                    entries = stunUsernameRegistry_->FindByUsername(
                        connection->GetCredentials(protocol::stun::StunLocalRemoteType::kRemote).username);
                }
                for (const auto& entry : entries) {
                    auto builder = rtpTimeSeriesBuilderFactory_->CreateTimeSeriesBuilder();
                    // A new series is built around the same data for each SSRC, so that a label
                    // can be added. A user name with two SSRCs gives two series that differ in the
                    // label.
                    builder.WithTimeSeries(series).WithMonitoredResourceLabel("ssrc", std::to_string(entry.ssrc));
                    list.push_back(builder.BuildTimeSeries());
                }
            });
    }
    const auto retrieve = [&](const statistics::TimeSeriesLookupKey& key, const char* name) {
        return RetrieveStreamSpecificTimeSeries(key, name, &list, error);
    };
    for (const auto* name : kWebrtcSeriesNames) {
        if (!retrieve(prefix, name)) {
            return {};
        }
    }
    for (const auto* name : kRtpSeriesNames) {
        if (!retrieve(prefix, name)) {
            return {};
        }
    }
    for (const auto* name : kRtpByteCountSeriesNames) {
        if (!retrieve(prefix, name)) {
            return {};
        }
    }
    for (const auto* name : kRtcpSeriesNames) {
        for (const auto* direction : {"Incoming", "Outgoing"}) {
            // The direction becomes a part of the key, so incoming and outgoing values of the same
            // name are read as separate series.
            if (!retrieve(prefix / direction, name)) {
                return {};
            }
        }
    }
    return list;
}

// Looks up one named series for each track's SSRC and then once for the connection as a whole.
// Local and remote streams are both covered. False means that *error is set and the caller should
// drop the list, which may hold series from earlier tracks.
bool RtcPeerConnection::RetrieveStreamSpecificTimeSeries(const statistics::TimeSeriesLookupKey& key,
                                                         const std::string& name,
                                                         std::vector<std::shared_ptr<statistics::ITimeSeries>>* list,
                                                         std::string* error) const {
    std::vector<std::shared_ptr<IMediaStream>> streams = GetLocalStreams();
    const auto remote = GetRemoteStreams();
    streams.insert(streams.end(), remote.begin(), remote.end());
    for (const auto& stream : streams) {
        for (const auto& track : stream->GetTracks()) {
            const auto sdp = track->GetIStream()->GetSdp();
            // A track's description has to have exactly one section. With more than one it would
            // not be clear which SSRC the series belongs to.
            if (!sdp || sdp->GetSdpMedias().size() != 1) {
                *error = "Stream needs to have one media track";
                TAVRIN_LOG(logger_, Warn) << *error;
                return false;
            }
            protocol::sdp::SdpMediaSsrc ssrc{};
            // A track without an SSRC has no key of its own and is passed over. This is not an
            // error, unlike a description with the wrong number of sections.
            if (!SdpAccessHelper::TryGetSsrc(sdp->GetSdpMedias().front(), &ssrc)) {
                continue;
            }
            // For a track with SSRC 1234 the part "1234" is added to the key, and the named series
            // is looked up in the resulting namespace.
            const auto streamKey = key / std::to_string(static_cast<uint64_t>(ssrc));
            AppendIfHasPoints(*timeSeriesRegistry_,
                              statistics::TimeSeriesLookupKey(streamKey.GetSeriesNamespace(), name), list);
        }
    }
    // The series kept for the connection as a whole, under the key without an SSRC. It comes last
    // and is looked up also when there are no tracks.
    AppendIfHasPoints(*timeSeriesRegistry_, statistics::TimeSeriesLookupKey(key.GetSeriesNamespace(), name), list);
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
