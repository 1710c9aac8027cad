/*
 * Turns requests about a peer connection into calls on that connection, which is passed in each
 * time, so the handler holds only collaborators and no per-connection state. Results travel in two
 * ways. Offer, answer and candidate requests return observables whose subscription function makes
 * the call and forwards its callbacks to the subscriber. Setting a description, listing and adding
 * streams return a bool at once, with data in out parameters. The bit-rate requests return nothing
 * and publish an override to the connection's local video streams.
 */
#include "Webrtc/PeerConnectionRequestHandler.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/RtcOfferOptions.h"
#include "Webrtc/RtcSessionDescription.h"

#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {

namespace {

using protocol::sdp::SdpAttributeValueType;
using DescriptionSubscriber =
    observable::ISubscriber<std::shared_ptr<RtcSessionDescription>, std::shared_ptr<PeerConnectionError>>;
using AddCandidateObservable = observable::IObservable<bool, std::shared_ptr<PeerConnectionError>>;
using AddCandidateSubscriber = observable::ISubscriber<bool, std::shared_ptr<PeerConnectionError>>;

// Takes a bare address because the text is needed when the handler is gone: the pointer is printed
// and not dereferenced.
std::string DestroyedText(const void* address) {
    std::ostringstream text;
    text << "PeerConnectionRequestHandler[this=" << address << "] has already been destroyed.";
    return text.str();
}

// A null error still gives a usable text, with an empty name and message. For "local" it begins
// "An error [" and goes on with "occurred trying to set the local description".
std::string DescriptionFailureText(const char* which, const std::shared_ptr<PeerConnectionError>& error) {
    std::ostringstream text;
    text << "An error [" << (error ? error->name : std::string()) << "] occurred trying to set the " << which
         << " description: " << (error ? error->message : std::string());
    return text.str();
}

// The track's stream description's first media section; empty when the track has no stream, the
// stream no description, or the description no section.
std::shared_ptr<protocol::sdp::SdpMedia> FirstMediaOf(const std::shared_ptr<IMediaStreamTrack>& track) {
    // Each link of the chain may be null, so each step hands null on to the next and the last
    // check covers all of them.
    const std::shared_ptr<IStream> stream = track ? track->GetIStream() : nullptr;
    const std::shared_ptr<protocol::sdp::Sdp> sdp = stream ? stream->GetSdp() : nullptr;
    if (!sdp || sdp->GetSdpMedias().empty()) {
        return nullptr;
    }
    return sdp->GetSdpMedias().front();
}

// Whether the remote track can be listed: a sending section must carry its SSRC. Throws when the
// section states no direction.
bool IsRemoteTrackIdentified(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    // Direction attributes are tried in turn and the first match decides. Send-only and
    // send-receive count as sending; receive-only and inactive do not.
    bool sends = false;
    if (media->ContainsAttributeLines(SdpAttributeValueType::kSendOnly)) {
        sends = true;
    } else if (media->ContainsAttributeLines(SdpAttributeValueType::kRecvOnly)) {
        sends = false;
    } else if (media->ContainsAttributeLines(SdpAttributeValueType::kSendRecv)) {
        sends = true;
    } else {
        TAVRIN_CHECK_AT_LEVEL(media->ContainsAttributeLines(SdpAttributeValueType::kInactive), logging::LogLevel::Warn,
                              "Can't get SendRecvType from istream");
    }
    protocol::sdp::SdpMediaSsrc ssrc = 0;
    // A section that does not send passes without an SSRC. A send-only section without one gives
    // false, which holds back the whole remote stream list. The SSRC value itself is dropped, as
    // only its presence counts.
    return !sends || protocol::sdp::SdpAccessHelper::TryGetSsrc(media, &ssrc);
}

}  // namespace

PeerConnectionRequestHandler::PeerConnectionRequestHandler(
    const std::shared_ptr<const IStatisticsRetriever>& statisticsRetriever,
    const std::shared_ptr<const IStreamManager>& streamManager,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : statisticsRetriever_(statisticsRetriever),
      streamManager_(streamManager),
      mediaStreamFactory_(mediaStreamFactory),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger) {}

// The call to the connection sits inside the subscription function, which needs a subscriber, so
// CreateAnswer does not run before there is one. The lambda captures the connection and the
// options by shared pointer and thereby keeps both alive for as long as the observable holds it.
// The handler itself is not captured, so it may go first.
std::shared_ptr<IPeerConnectionRequestHandler::DescriptionObservable> PeerConnectionRequestHandler::HandleCreateAnswer(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, const std::shared_ptr<RtcOfferOptions>& options) const {
    return observableFactory_
        ->CreateObservable<std::shared_ptr<RtcSessionDescription>, std::shared_ptr<PeerConnectionError>>(
            [peerConnection, options](
                const std::shared_ptr<DescriptionSubscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                peerConnection->CreateAnswer(
                    [subscriber](const std::shared_ptr<IRtcPeerConnection>&,
                                 const std::shared_ptr<RtcSessionDescription>& description) {
                        // Exactly one description is delivered, then completion. The failure
                        // callback below sends an error in place of both.
                        subscriber->OnNext(description);
                        subscriber->OnCompleted();
                    },
                    [subscriber](const std::shared_ptr<IRtcPeerConnection>&,
                                 const std::shared_ptr<PeerConnectionError>& error) { subscriber->OnError(error); },
                    options);
                // Nothing is handed back that could cancel the request: disposing of the
                // subscription does not stop a CreateAnswer already under way.
                return std::make_unique<disposable::NullDisposable>();
            });
}

// Works as HandleCreateAnswer does, with CreateOffer as the call. The two share no subscription
// code, so a change to how results are forwarded has to be made in both.
std::shared_ptr<IPeerConnectionRequestHandler::DescriptionObservable> PeerConnectionRequestHandler::HandleCreateOffer(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, const std::shared_ptr<RtcOfferOptions>& options) const {
    return observableFactory_
        ->CreateObservable<std::shared_ptr<RtcSessionDescription>, std::shared_ptr<PeerConnectionError>>(
            [peerConnection, options](
                const std::shared_ptr<DescriptionSubscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                peerConnection->CreateOffer(
                    [subscriber](const std::shared_ptr<IRtcPeerConnection>&,
                                 const std::shared_ptr<RtcSessionDescription>& description) {
                        subscriber->OnNext(description);
                        subscriber->OnCompleted();
                    },
                    [subscriber](const std::shared_ptr<IRtcPeerConnection>&,
                                 const std::shared_ptr<PeerConnectionError>& error) { subscriber->OnError(error); },
                    options);
                return std::make_unique<disposable::NullDisposable>();
            });
}

IRtcPeerConnection::RtcPeerConnectionErrorCallback PeerConnectionRequestHandler::DescriptionErrorCallback(
    const std::shared_ptr<std::atomic<bool>>& succeeded, const char* which) const {
    // The connection may report after the request has returned, even after the handler is gone:
    // the result lives in shared state and the handler is reached only weakly.
    const std::weak_ptr<const PeerConnectionRequestHandler> weak = weak_from_this();
    // Captured as a plain address beside the weak pointer, so that a late report can still say
    // which handler it was meant for.
    const void* address = this;
    return [succeeded, weak, address, which](const std::shared_ptr<IRtcPeerConnection>&,
                                             const std::shared_ptr<PeerConnectionError>& error) {
        // Stored before the handler is looked up, so the failure is recorded also when the handler
        // has gone. The flag is shared with the request that waits to read it, and is atomic
        // because the report may come from another thread.
        succeeded->store(false);
        const std::shared_ptr<const PeerConnectionRequestHandler> handler = weak.lock();
        if (!handler) {
            TAVRIN_DEBUG_ASSERT(false, DestroyedText(address) << " " << DescriptionFailureText(which, error));
            return;
        }
        // The logger is reached through the locked handler, which keeps it alive for this
        // statement. The text in "which" is captured as a bare pointer, so callers have to pass a
        // string that outlives the callback; both pass literals.
        TAVRIN_LOG(handler->logger_, Warn) << DescriptionFailureText(which, error);
    };
}

// The flag starts as true and is cleared only by the error callback, while the success callback
// does nothing. The returned value is the flag as it stands when SetLocalDescription returns, so a
// failure reported later shows up in the log and not in the result.
bool PeerConnectionRequestHandler::TryHandleSetLocalSdp(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection,
    const std::shared_ptr<RtcSessionDescription>& description) const {
    const auto succeeded = std::make_shared<std::atomic<bool>>(true);
    peerConnection->SetLocalDescription(
        description, [](const std::shared_ptr<IRtcPeerConnection>&) {}, DescriptionErrorCallback(succeeded, "local"));
    return succeeded->load();
}

// The remote counterpart of TryHandleSetLocalSdp, with the same rule: only an error reported
// before SetRemoteDescription returns makes this false.
bool PeerConnectionRequestHandler::TryHandleSetRemoteSdp(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection,
    const std::shared_ptr<RtcSessionDescription>& description) const {
    const auto succeeded = std::make_shared<std::atomic<bool>>(true);
    peerConnection->SetRemoteDescription(
        description, [](const std::shared_ptr<IRtcPeerConnection>&) {}, DescriptionErrorCallback(succeeded, "remote"));
    return succeeded->load();
}

bool PeerConnectionRequestHandler::TryHandleLocalStreamsListRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, MediaStreams* streams) const {
    *streams = peerConnection->GetLocalStreams();
    return true;
}

// Lists the remote streams once all their tracks can be identified. The result is true either way;
// a list that is not ready shows only in *streams being left as the caller passed it. No remote
// streams at all counts as ready, so *streams then becomes an empty list.
bool PeerConnectionRequestHandler::TryHandleRemoteStreamsListRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, MediaStreams* streams) const {
    bool ready = true;
    for (const std::shared_ptr<IMediaStream>& stream : peerConnection->GetRemoteStreams()) {
        if (!stream) {
            continue;
        }
        // Every track is examined, also once one is known not to be ready.
        for (const std::shared_ptr<IMediaStreamTrack>& track : stream->GetTracks()) {
            const std::shared_ptr<protocol::sdp::SdpMedia> media = FirstMediaOf(track);
            // A track whose description is not known yet cannot be identified either.
            const bool identified = media && IsRemoteTrackIdentified(media);
            // One track that cannot be identified holds back all streams, including those whose
            // tracks are known. With two streams, one complete and one lacking an SSRC, neither is
            // listed.
            ready = ready && identified;
        }
    }
    if (ready) {
        *streams = peerConnection->GetRemoteStreams();
    }
    return true;
}

// All keys are resolved before the connection is touched, so the request is all or nothing: with
// three keys of which the second is unknown, it returns false and AddStream is not called. The
// streams found go in together, in the order of the keys, as one AddStream call.
bool PeerConnectionRequestHandler::TryHandleAddMediaStreamRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, const std::vector<AddMediaStreamKey>& keys) const {
    std::vector<std::shared_ptr<IStream>> streams;
    streams.reserve(keys.size());
    for (const AddMediaStreamKey& key : keys) {
        std::shared_ptr<IStreamOrigin> origin;
        // A lookup that succeeds but yields a null origin is treated like an unknown key, so no
        // null pointer reaches AddStream.
        if (!streamManager_->TryGetStream(key.streamIdentifier, &origin) || !origin) {
            return false;
        }
        streams.push_back(origin);
    }
    peerConnection->AddStream(streams);
    return true;
}

std::shared_ptr<IStatisticsRetriever::StatisticsObservable>
PeerConnectionRequestHandler::TryHandleStatisticsListRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection) const {
    return statisticsRetriever_->TryHandleStatisticsListRequest(peerConnection);
}

bool PeerConnectionRequestHandler::TryHandleCandidatesListRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, RtcIceGatheringStateType* state,
    Candidates* candidates) const {
    *state = peerConnection->GetIceGatheringState();
    // Appends to what the caller's list already holds and does not clear it first. State and
    // candidates are read in two separate calls, so they are not one snapshot.
    peerConnection->GetLocalIceCandidates().Visit(
        [candidates](const std::shared_ptr<RtcIceCandidate>& candidate) { candidates->push_back(candidate); });
    return true;
}

std::shared_ptr<IPeerConnectionRequestHandler::AddCandidatesObservable>
PeerConnectionRequestHandler::HandleAddCandidatesRequest(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                         const Candidates& candidates) const {
    // A merge of nothing would never complete: no candidate to add is done at once.
    if (candidates.empty()) {
        return std::make_shared<observable::EmptyObservable<bool, std::shared_ptr<PeerConnectionError>>>(
            disposableFactory_, observableFactory_->GetUtilities());
    }
    std::vector<std::shared_ptr<AddCandidateObservable>> additions;
    additions.reserve(candidates.size());
    for (const std::shared_ptr<RtcIceCandidate>& candidate : candidates) {
        // Builds one observable per candidate, each with its own success or error. Three
        // candidates give three additions, and a subscriber to the merged result can see up to
        // three true values.
        additions.push_back(observableFactory_->CreateObservable<bool, std::shared_ptr<PeerConnectionError>>(
            [peerConnection, candidate](
                const std::shared_ptr<AddCandidateSubscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                peerConnection->AddIceCandidate(
                    candidate,
                    [subscriber](const std::shared_ptr<IRtcPeerConnection>&) {
                        subscriber->OnNext(true);
                        subscriber->OnCompleted();
                    },
                    [subscriber](const std::shared_ptr<IRtcPeerConnection>&,
                                 const std::shared_ptr<PeerConnectionError>& error) { subscriber->OnError(error); });
                return std::make_unique<disposable::NullDisposable>();
            }));
    }
    // The merge brings the separate additions together into the single observable the caller
    // subscribes to.
    return std::make_shared<observable::MergeObservable<bool, std::shared_ptr<PeerConnectionError>>>(
        additions, observableFactory_->GetUtilities(), disposableFactory_);
}

// The limit is in bits per second and is passed on unchanged, without a range check here.
void PeerConnectionRequestHandler::HandleSetBitrateLimitRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, const uint64_t& limit) const {
    protocol::bitrate::BitRateOverride bitRateOverride;
    bitRateOverride.BitsPerSecond = limit;
    PublishToLocalVideoStreams(peerConnection, bitRateOverride);
}

void PeerConnectionRequestHandler::HandleRemoveBitrateLimitRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection) const {
    // Publishes a default-constructed override, one in which no BitsPerSecond has been set by this
    // code. That is how a removal differs from HandleSetBitrateLimitRequest.
    PublishToLocalVideoStreams(peerConnection, protocol::bitrate::BitRateOverride{});
}

// Walks the streams the connection has at this moment; a stream added later does not get the
// override from this call. Null streams, null tracks and tracks without a stream are passed over.
// Audio tracks are not reached, because only GetVideoTracks is asked.
void PeerConnectionRequestHandler::PublishToLocalVideoStreams(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection,
    const protocol::bitrate::BitRateOverride& bitRateOverride) const {
    for (const std::shared_ptr<IMediaStream>& stream : peerConnection->GetLocalStreams()) {
        if (!stream) {
            continue;
        }
        for (const std::shared_ptr<IMediaStreamTrack>& track : stream->GetVideoTracks()) {
            // A track without a stream has nowhere to publish.
            const std::shared_ptr<IStream> trackStream = track ? track->GetIStream() : nullptr;
            if (trackStream) {
                trackStream->PublishBitRateOverride(bitRateOverride);
            }
        }
    }
}

}  // namespace webrtc
}  // namespace tavrin
