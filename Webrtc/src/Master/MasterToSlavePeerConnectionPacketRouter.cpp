/*
 * Relays RTP packets and RTCP sender reports between one master peer connection and the slave peer
 * connections added to it. Packets from the master arrive through subscriptions on the given
 * stream origins, move to the dispatcher, get their destinations from a routing strategy and leave
 * through an encoder found by destination id and SSRC. Packets from a slave arrive as decoder
 * events, take the same routing step and are published on the master's remote stream origins that
 * list their SSRC. Adding a slave builds both directions and fills the encoder table through a
 * dispatched task. The router has to be owned by a shared_ptr before its handlers are registered,
 * because listeners and tasks are made from shared_from_this.
 */
#include "Master/MasterToSlavePeerConnectionPacketRouter.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Master/ApplicationTrackDecodingAdapter.h"
#include "Master/ApplicationTrackEncodingAdapter.h"
#include "Master/ApplicationTrackPayloadDecoder.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/RtcSessionDescription.h"

#include <boost/optional.hpp>

#include <utility>

namespace tavrin {
namespace webrtc {
namespace master {

namespace {

using protocol::sdp::SdpAttributeValueType;

// Folds two cases into one null result, a description that is not set and a description without an
// SDP, so callers need a single check.
std::shared_ptr<protocol::sdp::Sdp> SdpOf(const std::shared_ptr<RtcSessionDescription>& description) {
    return description != nullptr ? description->sdp : nullptr;
}

// Adapts a shared object to the unique_ptr of IDisposable that the disposables list takes. The
// cast is settled at compile time, so there is no runtime check and no null result for a non-null
// argument.
template <typename T>
std::unique_ptr<disposable::IDisposable> Wrap(const std::shared_ptr<T>& kept) {
    return std::make_unique<disposable::DisposableWrapper<>>(
        std::static_pointer_cast<disposable::IWrappableInDisposable>(kept));
}

}  // namespace

// Builds the router in two steps, since TryInitialize calls shared_from_this, which works only
// once a shared_ptr owns the object and so cannot run in the constructor. When this returns false,
// *router has not been touched.
bool MasterToSlavePeerConnectionPacketRouter::TryCreateMasterToSlavePeerConnectionPacketRouter(
    const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
    const std::unordered_set<uint64_t>& forwardedPeerConnectionIds,
    const protocol::rtcp::parsing::RtcpSenderSsrc& rtcpSenderSsrc,
    const std::vector<std::shared_ptr<IStreamOrigin>>& streamOrigins, const Services& services,
    const std::shared_ptr<MasterToSlavePeerConnectionPacketRoutingStrategyManager>& routingStrategyManager,
    std::shared_ptr<MasterToSlavePeerConnectionPacketRouter>* router) {
    // Looked up once here: a missing strategy fails the build, never a packet's routing.
    auto rtpStrategy =
        routingStrategyManager != nullptr ? routingStrategyManager->TryGetRoutingStrategy<PayloadPointer>() : nullptr;
    auto senderReportStrategy = routingStrategyManager != nullptr
                                    ? routingStrategyManager->TryGetRoutingStrategy<SenderReportPointer>()
                                    : nullptr;
    // A null manager leaves both strategies null, so this one test covers a missing manager as
    // well as either missing strategy. Past this point the routing methods use both strategies
    // without checking them.
    if (rtpStrategy == nullptr || senderReportStrategy == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "A master to slave peer connection packet router needs an RTP and a sender report "
                            "routing strategy");
        return false;
    }
    // make_shared sets up the ownership that shared_from_this depends on; an object on the stack
    // or behind a raw pointer would fail in TryInitialize.
    auto created = std::make_shared<MasterToSlavePeerConnectionPacketRouter>(
        masterPeerConnection, forwardedPeerConnectionIds, rtcpSenderSsrc, services, routingStrategyManager, rtpStrategy,
        senderReportStrategy);
    created->TryInitialize(streamOrigins);
    *router = std::move(created);
    return true;
}

// Only stores what it is given and registers nothing. The master is held weakly: the router does
// not keep it alive, and each method that needs it locks the pointer first and gives up when the
// master is gone.
MasterToSlavePeerConnectionPacketRouter::MasterToSlavePeerConnectionPacketRouter(
    const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
    const std::unordered_set<uint64_t>& forwardedPeerConnectionIds,
    const protocol::rtcp::parsing::RtcpSenderSsrc& rtcpSenderSsrc, const Services& services,
    const std::shared_ptr<MasterToSlavePeerConnectionPacketRoutingStrategyManager>& routingStrategyManager,
    const std::shared_ptr<RtpStrategy>& rtpStrategy, const std::shared_ptr<SenderReportStrategy>& senderReportStrategy)
    : masterPeerConnection_(masterPeerConnection),
      forwardedPeerConnectionIds_(forwardedPeerConnectionIds),
      rtcpSenderSsrc_(rtcpSenderSsrc),
      services_(services),
      routingStrategyManager_(routingStrategyManager),
      rtpStrategy_(rtpStrategy),
      senderReportStrategy_(senderReportStrategy),
      disposables_(std::make_unique<disposable::DisposableList>()) {}

// Dispatched tasks of this router capture a shared pointer to it, so the destructor cannot run
// while one of them is pending. That is why the encoder table can be cleared here without going
// through the dispatcher. Dispose runs a second time if Cleanup was called earlier.
MasterToSlavePeerConnectionPacketRouter::~MasterToSlavePeerConnectionPacketRouter() {
    payloadEncoders_.clear();
    disposables_->Dispose();
}

void MasterToSlavePeerConnectionPacketRouter::Print(std::ostream* stream) const {
    *stream << "MasterToSlavePeerConnectionPacketRouter[]";
}

// Disposes the collected registrations and streams but leaves the encoder table filled, so a
// routing task that is already queued can still look up its encoders. The table is emptied in the
// destructor.
void MasterToSlavePeerConnectionPacketRouter::Cleanup() {
    disposables_->Dispose();
}

// Opens the path from the master: each origin gets its own subscription, with four listeners that
// lead to the FromMaster handlers. An empty list of origins is accepted and simply registers
// nothing.
bool MasterToSlavePeerConnectionPacketRouter::TryInitialize(
    const std::vector<std::shared_ptr<IStreamOrigin>>& streamOrigins) {
    using Self = MasterToSlavePeerConnectionPacketRouter;
    for (const auto& origin : streamOrigins) {
        auto subscription = origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
        // Listeners get a weak pointer, so being registered on a stream does not extend the
        // router's life. A strong one would let the router's own registrations hold on to it.
        const std::weak_ptr<Self> self = shared_from_this();
        // The handlers are spread over two base interfaces of the same subscription: RTP and bye
        // are registered through the first reference, sender reports and bit rate notifications
        // through the second.
        IStreamSubscriptionBase& base = *subscription;
        IStream& stream = *subscription;
        disposables_->AddDisposable(base.RegisterRtpMessageHandler(
            event::EventHandler<const PayloadPointer&>::CreateEventListener(&Self::HandleRtpMessageFromMaster, self),
            "Application Track to Stream Subscription"));
        disposables_->AddDisposable(base.RegisterByeHandler(
            event::EventHandler<const GoodbyePointer&>::CreateEventListener(&Self::HandleGoodbyeFromMaster, self)));
        disposables_->AddDisposable(
            stream.RegisterSenderReportHandler(event::EventHandler<const SenderReportPointer&>::CreateEventListener(
                &Self::HandleSenderReportPacketFromMaster, self)));
        disposables_->AddDisposable(stream.RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>::
                CreateEventListener(&Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromMaster,
                                    self)));
        // The local pointer ends with this pass of the loop, so the subscription is handed to the
        // same list as its four registrations, after them.
        disposables_->AddDisposable(Wrap(subscription));
    }
    return true;
}

bool MasterToSlavePeerConnectionPacketRouter::TryAddSlavePeerConnection(
    const std::shared_ptr<IRtcPeerConnection>& slave, const SlavePeerConnectionConfiguration& configuration) {
    return TryAddSlavePeerConnectionToMasterOrigin(slave, configuration);
}

// Sets up both directions for one slave: it queues the slave for the routing strategies, builds
// the message handler and the responders, wires the decoder, then makes one encoder per local
// stream and media section. The order matters, because the decoder needs the handler and the
// encoders need the responders. Steps finished before a false return stay in place.
bool MasterToSlavePeerConnectionPacketRouter::TryAddSlavePeerConnectionToMasterOrigin(
    const std::shared_ptr<IRtcPeerConnection>& slave, const SlavePeerConnectionConfiguration& configuration) {
    const auto localStreams = slave->GetLocalStreams();
    if (localStreams.empty()) {
        TAVRIN_DEBUG_ASSERT(
            false, "At least 1 stream was expected for the slave SDP, but we found [" << localStreams.size() << "]");
        return false;
    }
    // The strong pointer keeps the master alive for the whole call, and the task below captures it
    // too, so its assert message can still print the master.
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return false;
    }
    auto self = shared_from_this();
    // The strategies are used on the dispatcher, so the slave is added to them there. The outcome
    // is known only when the task runs, which is why it reaches the assert and not this method's
    // return value.
    services_.threadsafeDispatcher->Dispatch(
        [self, slave, configuration, master]() {
            if (!self->routingStrategyManager_->TryAddSlavePeerConnection(slave, configuration)) {
                TAVRIN_DEBUG_ASSERT(false, "Unable to add slave peer connection ["
                                               << *slave << "] to router for master slave peer connection [" << *master
                                               << "]");
            }
        },
        "bool tavrin::webrtc::master::MasterToSlavePeerConnectionPacketRouter::TryAddSlavePeerConnectionToMasterOrigin("
        "const std::shared_ptr<IRtcPeerConnection> &, const SlavePeerConnectionConfiguration &)");

    // Filled with one responder per media section of the master, in section order. The encoder
    // loop below relies on that when it picks responders by index.
    std::shared_ptr<IWebrtcApplicationTrackMessageHandler> handler;
    std::vector<std::shared_ptr<protocol::rtcp::ISenderReportResponder>> responders;
    if (!TryCreateWebrtcApplicationTrackMessageHandler(master, slave, rtcpSenderSsrc_, &handler, &responders)) {
        return false;
    }
    SetupDecoder(slave, handler);

    // Dereferenced below without a null check because
    // TryCreateWebrtcApplicationTrackMessageHandler has already refused missing descriptions. It
    // also refused differing section counts, so one index is valid for the local sections, the
    // remote sections and the responders.
    const auto localSdp = SdpOf(master->GetLocalDescription());
    const auto remoteSdp = SdpOf(master->GetRemoteDescription());
    std::vector<std::pair<RoutingSourceKey, ApplicationTrackPayloadEncoderInfo>> entries;
    bool added = true;
    for (const auto& stream : localStreams) {
        const auto tracks = stream->GetTracks();
        // Exactly one track is required, since only the front one is used. Leaving by break
        // instead of return lets the entries of earlier streams still reach the dispatch at the
        // end.
        if (tracks.size() != 1) {
            TAVRIN_DEBUG_ASSERT(false,
                                "1 track was expected for the slave SDP, but we found [" << tracks.size() << "]");
            added = false;
            break;
        }
        // The encoder's output goes into the slave's stream, which takes an origin and not just
        // any stream. The cast gives null both for another kind of stream and for a track without
        // a stream, so the check covers both.
        auto origin = std::dynamic_pointer_cast<IStreamOrigin>(tracks.front()->GetIStream());
        if (origin == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Slave Stream needs to be a stream origin");
            added = false;
            break;
        }
        std::shared_ptr<ApplicationTrackEncodingAdapter> adapter;
        if (!ApplicationTrackEncodingAdapter::TryCreateApplicationTrackEncodingAdapter(
                origin, *services_.encodingAdapterFactory, services_.logger, &adapter)) {
            added = false;
            break;
        }
        const auto& localMedias = localSdp->GetSdpMedias();
        const auto& remoteMedias = remoteSdp->GetSdpMedias();
        for (size_t i = 0; i < localMedias.size(); ++i) {
            // Each media section gets its own encoder, with a message generator made from the
            // local and remote halves of that section and the responder of the same index. The
            // adapter is shared by all sections of this stream, as they write to the same origin.
            auto encoder = std::make_shared<ApplicationTrackPayloadEncoder>(
                services_.payloadEncoderFactory->rtcpMessageToPipelinePayloadConverter,
                services_.rtcpMessageGeneratorFactory->CreateRtcpMessageGenerator(localMedias[i], remoteMedias[i],
                                                                                  services_.logger),
                responders[i], adapter);
            // The remote section supplies the SSRCs if it lists them, otherwise the local one
            // does. TryCreateWebrtcApplicationTrackMessageHandler chooses in the same way, and the
            // two must stay in step so that encoder keys and statistics entries cover the same
            // SSRCs.
            const auto& ssrcMedia = remoteMedias[i]->ContainsAttributeLines(SdpAttributeValueType::kSsrc)
                                        ? remoteMedias[i]
                                        : localMedias[i];
            const auto ssrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(ssrcMedia);
            if (ssrcs.empty()) {
                TAVRIN_DEBUG_ASSERT(false, "Expected at least one ssrc");
                // A section without SSRCs can have no table key, so it is passed over; this does
                // not turn the result to false.
                continue;
            }
            // Keeps the encoder next to a pipeline built around it. RouteRtpMessage hands packets
            // from the master straight to the encoder and sends those from forwarded peers through
            // the pipeline.
            ApplicationTrackPayloadEncoderInfo info{
                encoder, services_.forwardingPipelineFactory->CreateForwardingPipeline(encoder)};
            // Every SSRC of the section leads to the same encoder. For a slave with id 7 and a
            // section listing 100 and 101, the keys are (7, 100) and (7, 101), both with this
            // info. The id is that of the receiving slave, not of the sender.
            for (uint32_t ssrc : ssrcs) {
                entries.emplace_back(RoutingSourceKey(slave->GetPeerConnectionId(), ssrc), info);
            }
        }
    }
    // The table is the dispatcher's: the entries made so far (as when a later stream fails) join it
    // there, ahead of any packet routed after this call.
    services_.threadsafeDispatcher->Dispatch(
        [self, entries = std::move(entries)]() {
            // emplace never overwrites, so a key that is already in the table keeps the encoder it
            // has.
            for (const auto& entry : entries) {
                self->payloadEncoders_.emplace(entry.first, entry.second);
            }
        },
        "add application track payload encoders");
    return added;
}

// Creates the handler that takes the slave's decoded packets and, for each media section of the
// master, a stream origin, a subscription and a sender report responder. *handler is set only on
// success, while responders may already hold some elements when this returns false, so callers
// must not use them then.
bool MasterToSlavePeerConnectionPacketRouter::TryCreateWebrtcApplicationTrackMessageHandler(
    const std::shared_ptr<IRtcPeerConnection>& master, const std::shared_ptr<IRtcPeerConnection>& slave,
    const protocol::rtcp::parsing::RtcpSenderSsrc& senderSsrc,
    std::shared_ptr<IWebrtcApplicationTrackMessageHandler>* handler,
    std::vector<std::shared_ptr<protocol::rtcp::ISenderReportResponder>>* responders) {
    const auto remoteSdp = SdpOf(master->GetRemoteDescription());
    const auto localSdp = SdpOf(master->GetLocalDescription());
    // Offer and answer must both be set and pair section by section.
    if (remoteSdp == nullptr || localSdp == nullptr || remoteSdp->GetSdpMedias().empty() ||
        remoteSdp->GetSdpMedias().size() != localSdp->GetSdpMedias().size()) {
        TAVRIN_DEBUG_ASSERT(false, "The master needs local and remote descriptions with as many media sections");
        return false;
    }
    // The direction is read from the first remote section alone and then applies to the whole
    // connection. front() is valid because empty section lists were refused above.
    const auto& firstRemote = remoteSdp->GetSdpMedias().front();
    boost::optional<SdpAttributeValueType> direction;
    // The first type found in this order wins, so a section carrying both sendonly and sendrecv
    // would count as sendonly.
    for (SdpAttributeValueType type : {SdpAttributeValueType::kSendOnly, SdpAttributeValueType::kRecvOnly,
                                       SdpAttributeValueType::kSendRecv, SdpAttributeValueType::kInactive}) {
        if (firstRemote->ContainsAttributeLines(type)) {
            direction = type;
            break;
        }
    }
    if (!direction) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get sendRecvType from remoteMasterSdp");
        return false;
    }
    // Only a remote side marked sendonly makes the remote SDP the sending one. Recvonly, sendrecv
    // and inactive all select the local SDP.
    const auto sendingSdp = *direction == SdpAttributeValueType::kSendOnly ? remoteSdp : localSdp;
    auto created = services_.messageHandlerFactory->CreateWebrtcApplicationTrackMessageHandler(
        services_.stunConnectionCollection, services_.dtlsContextManager, services_.timerFactory, sendingSdp,
        services_.threadsafeDispatcher, slave->GetRtpTimeSeriesBuilderFactory(), services_.logger);

    const auto& remoteMedias = remoteSdp->GetSdpMedias();
    const auto& localMedias = localSdp->GetSdpMedias();
    for (size_t i = 0; i < remoteMedias.size(); ++i) {
        const auto& remote = remoteMedias[i];
        const auto& local = localMedias[i];
        // Each section gets its own origin, described by an SDP cut down to that section, so that
        // one stream stands for one media section.
        auto origin = services_.streamManager->CreateStream(CreateSdpFromMedia(remoteSdp, remote));
        auto subscription = services_.streamManager->SubscribeToStream(origin);
        // Added to the list before the checks that follow, so the origin and subscription are
        // still disposed with the router's other entries if this method returns false further
        // down.
        disposables_->AddDisposable(Wrap(origin));
        disposables_->AddDisposable(Wrap(subscription));
        const auto originSdp = origin->GetSdp();
        // Exactly one section is required because only the front one is passed to TryAddIStream;
        // with more, the others would be silently ignored.
        if (originSdp == nullptr || originSdp->GetSdpMedias().size() != 1) {
            TAVRIN_DEBUG_ASSERT(false, "MasterStreamOrigin should only have 1 sdp media, but we found ["
                                           << (originSdp == nullptr ? 0 : originSdp->GetSdpMedias().size()) << "]");
            return false;
        }
        std::unique_ptr<disposable::IDisposable> registration;
        if (!created->TryAddIStream(originSdp->GetSdpMedias().front(), local, remote, origin, subscription,
                                    &registration)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to add IStream");
            return false;
        }
        // The responder receives an empty lookup, and the tasks below fill it through the same
        // shared pointer. The entries therefore appear once the dispatcher has run those tasks,
        // not when the responder is created.
        auto lookup = std::make_shared<protocol::rtp::RtpStatisticsKeyLookup>();
        responders->push_back(services_.senderReportResponderFactory->CreateSenderReportResponder(
            senderSsrc, lookup, std::make_shared<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>(),
            services_.logger));
        const auto& ssrcMedia = remote->ContainsAttributeLines(SdpAttributeValueType::kSsrc) ? remote : local;
        const auto ssrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(ssrcMedia);
        TAVRIN_DEBUG_ASSERT(!ssrcs.empty(), "Expected at least one ssrc");
        for (uint32_t ssrc : ssrcs) {
            const auto identifier = origin->GetStreamId();
            // The task copies the shared pointer, the identifier and the SSRC, so it does not
            // depend on this loop's locals. All SSRCs of a section are mapped to the id of the one
            // origin made for it.
            services_.threadsafeDispatcher->Dispatch(
                [lookup, identifier, ssrc]() { lookup->AddSsrc(protocol::rtp::parsing::RtpSsrc(ssrc), identifier); },
                "Add rtp statistics");
        }
        disposables_->AddDisposable(std::move(registration));
    }
    // Called once after the last section was added; the handler is handed out only if this
    // succeeds.
    if (!created->FinishAddingIStreams()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to finish adding IStream");
        return false;
    }
    *handler = std::move(created);
    return true;
}

// Makes an SDP with the parent's own lines and just one media section. The section becomes number
// 0 whatever its place in the parent: the third one, index 2 there, gets index 0 here, both in its
// own builder and in the SDP builder. Returns null when the build fails.
std::shared_ptr<protocol::sdp::Sdp> MasterToSlavePeerConnectionPacketRouter::CreateSdpFromMedia(
    const std::shared_ptr<protocol::sdp::Sdp>& parent, const std::shared_ptr<protocol::sdp::SdpMedia>& media) const {
    auto builder = services_.sdpBuilderFactory->CreateSdpBuilder();
    for (const auto& line : parent->GetLineValues()) {
        builder->AddLineValue(line);
    }
    auto mediaBuilder = services_.sdpMediaBuilderFactory->CreateSdpMediaBuilder();
    mediaBuilder->WithSdpMedia(media);
    mediaBuilder->WithIndexInParentSdp(0);
    builder->AddSdpMediaBuilder(0, mediaBuilder);
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    return builder->TryBuildSdp(&sdp) ? sdp : nullptr;
}

// Wires the path from the slave: its single remote stream feeds a decoding adapter, the adapter
// feeds the decoder, and the decoder's events lead to the Handle methods below. An early return
// leaves the slave without this path.
void MasterToSlavePeerConnectionPacketRouter::SetupDecoder(
    const std::shared_ptr<IRtcPeerConnection>& slave,
    const std::shared_ptr<IWebrtcApplicationTrackMessageHandler>& handler) {
    using Self = MasterToSlavePeerConnectionPacketRouter;
    const auto remoteStreams = slave->GetRemoteStreams();
    if (remoteStreams.size() != 1) {
        TAVRIN_DEBUG_ASSERT(
            false, "At 1 stream was expected for the slave SDP, but we found [" << remoteStreams.size() << "]");
        return;
    }
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    const auto tracks = remoteStreams.front()->GetTracks();
    if (tracks.size() != 1 || tracks.front()->GetIStream() == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "1 track was expected for the slave SDP, but we found [" << tracks.size() << "]");
        return;
    }
    const auto stream = tracks.front()->GetIStream();
    // A stream that is already a subscription is used as it is; any other stream is subscribed to
    // first. Either way the adapter gets a subscription.
    auto subscription = std::dynamic_pointer_cast<IStreamSubscription>(stream);
    if (subscription == nullptr) {
        subscription = stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    }
    auto decoder = ApplicationTrackPayloadDecoder::CreateApplicationTrackPayloadDecoder(
        handler, services_.threadsafeDispatcher, services_.payloadDecoderFactory->eventHandlerFactory,
        services_.payloadDecoderFactory->disposableFactory);
    // As in TryInitialize, the listeners hold the router weakly. All of them are registered before
    // the adapter is attached to the decoder below, so no event from that adapter can come before
    // its listener.
    const std::weak_ptr<Self> self = shared_from_this();
    disposables_->AddDisposable(decoder->rtpMessageEventHandler_->AddListener(
        KeyedEventHandler<PayloadPointer>::CreateEventListener(&Self::HandleRtpMessage, self),
        "MasterToSlavePeerConnectionPacketRouter"));
    disposables_->AddDisposable(decoder->goodbyeEventHandler_->AddListener(
        KeyedEventHandler<GoodbyePointer>::CreateEventListener(&Self::HandleGoodbye, self), ""));
    disposables_->AddDisposable(decoder->receiverReportEventHandler_->AddListener(
        KeyedEventHandler<protocol::rtcp::ReceiverReport>::CreateEventListener(&Self::HandleReceiverReport, self), ""));
    disposables_->AddDisposable(decoder->resendPacketRequestEventHandler_->AddListener(
        KeyedEventHandler<protocol::rtp::ResendPacketRequest>::CreateEventListener(&Self::HandleResendPacketRequest,
                                                                                   self),
        ""));
    disposables_->AddDisposable(decoder->senderReportPacketEventHandler_->AddListener(
        KeyedEventHandler<SenderReportPointer>::CreateEventListener(&Self::HandleSenderReportPacket, self), ""));
    disposables_->AddDisposable(decoder->keyFrameRequestEventHandler_->AddListener(
        KeyedEventHandler<protocol::rtcp::KeyFrameRequest>::CreateEventListener(&Self::HandleKeyFrameRequest, self),
        ""));
    disposables_->AddDisposable(decoder->temporaryMaximumMediaStreamBitRateRequestEventHandler_->AddListener(
        KeyedEventHandler<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>::CreateEventListener(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequest, self),
        ""));
    disposables_->AddDisposable(decoder->tavrinTemporaryMaximumMediaStreamBitRateNotificationEventHandler_->AddListener(
        KeyedEventHandler<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>::CreateEventListener(
            &Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification, self),
        ""));
    auto adapter = ApplicationTrackDecodingAdapter::CreateApplicationTrackDecodingAdapter(
        slave->GetPeerConnectionId(), subscription, services_.decodingAdapterFactory->eventHandlerFactory,
        services_.decodingAdapterFactory->disposableFactory);
    std::unique_ptr<disposable::IDisposable> registration;
    // This connects the slave's stream to the decoder and so comes last, after the listeners. If
    // it fails, the listeners registered above remain in the disposables list.
    if (!decoder->TryAddIApplicationTrackDecodingAdapter(adapter, &registration)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add Application Track Decoding Adapter");
        return;
    }
    disposables_->AddDisposable(std::move(registration));
    disposables_->AddDisposable(Wrap(decoder));
    disposables_->AddDisposable(Wrap(adapter));
    disposables_->AddDisposable(Wrap(subscription));
}

// Does no routing on the calling thread. The task holds the router and the master strongly, so
// both exist when it runs and the master's id can be read then. With the master already gone, the
// packet is dropped.
void MasterToSlavePeerConnectionPacketRouter::HandleRtpMessageFromMaster(const PayloadPointer& payload) {
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    auto self = shared_from_this();
    services_.threadsafeDispatcher->Dispatch(
        [self, payload, master]() { self->RouteRtpMessage(payload, master->GetPeerConnectionId(), true); },
        "void tavrin::webrtc::master::MasterToSlavePeerConnectionPacketRouter::HandleRtpMessageFromMaster(const "
        "std::shared_ptr<pipeline::Payload> &)");
}

// Shared by both directions. The strategy names the destinations, the destination id and SSRC pick
// the encoder, and fromMaster decides how the packet is handed over. It reads the strategies and
// the encoder table, so it has to run on the dispatcher.
void MasterToSlavePeerConnectionPacketRouter::RouteRtpMessage(const PayloadPointer& payload,
                                                              uint64_t sourcePeerConnectionId, bool fromMaster) {
    const std::vector<uint64_t> destinations = rtpStrategy_->WhereToRouteTo(payload);
    if (destinations.empty()) {
        return;
    }
    // The SSRC is the low 32 bits of the payload identifier. An identifier of 0x500001234, for
    // instance, gives 0x00001234, which is 4660.
    const auto ssrc = static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue() & 0xffffffffu);
    for (uint64_t destination : destinations) {
        // The strategy may name the sender among the destinations, and this keeps the packet from
        // going back to it. With source 7 and destinations 7 and 9, only 9 is looked up.
        if (destination == sourcePeerConnectionId) {
            continue;
        }
        const auto found = payloadEncoders_.find(RoutingSourceKey(destination, ssrc));
        if (found == payloadEncoders_.end()) {
            TAVRIN_DEBUG_ASSERT(
                false, "ApplicationTrackPayloadEncoder [" << RoutingSourceKey(destination, ssrc) << "] not found");
            return;
        }
        // Packets from the master are published directly. Those from a slave go through the filter
        // pipeline, and only if the sending slave's id is in the forwarded set; otherwise this
        // destination gets nothing.
        if (fromMaster) {
            found->second.payloadEncoder->PublishRtpMessage(payload);
        } else if (forwardedPeerConnectionIds_.count(sourcePeerConnectionId) != 0) {
            found->second.payloadPipeline->ApplyFilters(payload);
        }
    }
}

void MasterToSlavePeerConnectionPacketRouter::HandleSenderReportPacketFromMaster(
    const SenderReportPointer& senderReport) {
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    // Moved to the dispatcher like RTP: the strategies and the encoder table are its alone.
    auto self = shared_from_this();
    services_.threadsafeDispatcher->Dispatch(
        [self, senderReport, master]() { self->RouteSenderReport(senderReport, master->GetPeerConnectionId(), true); },
        "void tavrin::webrtc::master::MasterToSlavePeerConnectionPacketRouter::HandleSenderReportPacketFromMaster("
        "const std::shared_ptr<RtcpSenderReportPacket> &)");
}

// Treats the two directions differently. A report from the master is published to the encoder of
// each destination found. For a report from a slave, the loop only checks that the destinations
// have encoders, and the report then goes to the master's remote origins. The master's id is
// skipped both ways, as the table holds entries for slaves only.
void MasterToSlavePeerConnectionPacketRouter::RouteSenderReport(const SenderReportPointer& senderReport,
                                                                uint64_t masterPeerConnectionId, bool fromMaster) {
    const uint32_t ssrc = senderReport->GetSenderSsrc().ssrcIdentifier;
    std::vector<ApplicationTrackPayloadEncoderInfo*> found;
    for (uint64_t destination : senderReportStrategy_->WhereToRouteTo(senderReport)) {
        if (destination == masterPeerConnectionId) {
            continue;
        }
        const auto entry = payloadEncoders_.find(RoutingSourceKey(destination, ssrc));
        if (entry == payloadEncoders_.end()) {
            TAVRIN_DEBUG_ASSERT(false, "Peer Connection [" << RoutingSourceKey(destination, ssrc) << "] not found");
            if (!fromMaster) {
                return;
            }
            break;
        }
        if (fromMaster) {
            entry->second.payloadEncoder->PublishSenderReportPacket(senderReport);
        }
    }
    if (fromMaster) {
        return;
    }
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    // Reached only by reports from a slave. The action captures the report by reference, which is
    // fine because it is called before this method returns.
    ForEachMasterOriginWithSsrc(
        master->GetRemoteStreams(), ssrc,
        [&senderReport](const std::shared_ptr<IStreamOrigin>& origin) { origin->PublishSenderReport(senderReport); });
}

void MasterToSlavePeerConnectionPacketRouter::HandleGoodbyeFromMaster(const GoodbyePointer& /*goodbye*/) {
    TAVRIN_DEBUG_ASSERT(false, "We currently don't handle Goodbye packets in MasterToSlavePeerConnectionPacketRouter");
}

void MasterToSlavePeerConnectionPacketRouter::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromMaster(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& /*notification*/) {
    TAVRIN_DEBUG_ASSERT(false, "We currently don't handle TMMBN packets in MasterToSlavePeerConnectionPacketRouter");
}

// Runs the action on the origins of the single remote stream whose SDP lists the SSRC, at most
// once per track. With tracks listing 100, 101 and 200, 201, a search for 201 acts on the second
// origin only. Just the first media section is read, which suits origins built from one section.
void MasterToSlavePeerConnectionPacketRouter::ForEachMasterOriginWithSsrc(
    const std::vector<std::shared_ptr<IMediaStream>>& streams, uint32_t ssrc,
    const std::function<void(const std::shared_ptr<IStreamOrigin>&)>& action) {
    if (streams.size() != 1) {
        TAVRIN_DEBUG_ASSERT(false,
                            "At 1 stream was expected for the slave SDP, but we found [" << streams.size() << "]");
        return;
    }
    for (const auto& track : streams.front()->GetTracks()) {
        const auto stream = track->GetIStream();
        auto origin = std::dynamic_pointer_cast<IStreamOrigin>(stream);
        if (origin == nullptr) {
            // A null cast result can mean a missing stream or one of another kind. They are told
            // apart here because the second message calls GetStreamId on the stream.
            if (stream == nullptr) {
                TAVRIN_DEBUG_ASSERT(false, "Unable to cast a track without stream to stream origin");
            } else {
                TAVRIN_DEBUG_ASSERT(false, "Unable to cast stream " << stream->GetStreamId() << " to stream origin");
            }
            return;
        }
        const auto sdp = origin->GetSdp();
        // A track without a usable SDP is only skipped, whereas a stream that is not an origin
        // ends the search. The check also protects the front() call below.
        if (sdp == nullptr || sdp->GetSdpMedias().empty()) {
            continue;
        }
        for (uint32_t listed : protocol::sdp::SdpAccessHelper::GetSsrcs(sdp->GetSdpMedias().front())) {
            if (listed == ssrc) {
                action(origin);
                break;
            }
        }
    }
}

// Sends a slave's packet to the other destinations first and then to the master, even if the
// strategy named no destination. Unlike HandleRtpMessageFromMaster it routes in place without
// dispatching, so it must be called where the encoder table may be read.
void MasterToSlavePeerConnectionPacketRouter::HandleRtpMessage(RtcPeerConnectionIdType peerConnectionId,
                                                               const PayloadPointer& payload) {
    RouteRtpMessage(payload, peerConnectionId, false);
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    ForEachMasterOriginWithSsrc(
        master->GetRemoteStreams(), static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue() & 0xffffffffu),
        [&payload](const std::shared_ptr<IStreamOrigin>& origin) { origin->PublishRtpMessage(payload); });
}

// Passes the master's id as the destination to skip, since the master has no encoder entry and is
// served through its origins at the end of RouteSenderReport.
void MasterToSlavePeerConnectionPacketRouter::HandleSenderReportPacket(RtcPeerConnectionIdType /*peerConnectionId*/,
                                                                       const SenderReportPointer& senderReport) {
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    RouteSenderReport(senderReport, master->GetPeerConnectionId(), false);
}

// Carries a slave's receiver report back towards the source: it goes to the master's local stream
// whose SDP lists the reported media SSRC. Having no local stream is an accepted case and ends
// quietly, while more than one trips the assert.
void MasterToSlavePeerConnectionPacketRouter::HandleReceiverReport(RtcPeerConnectionIdType /*peerConnectionId*/,
                                                                   const protocol::rtcp::ReceiverReport& report) {
    const auto master = masterPeerConnection_.lock();
    if (master == nullptr) {
        return;
    }
    const auto localStreams = master->GetLocalStreams();
    if (localStreams.size() > 1) {
        TAVRIN_DEBUG_ASSERT(false, "At most 1 local stream was expected for the slave SDP, but we found ["
                                       << localStreams.size() << "]");
        return;
    }
    if (localStreams.empty()) {
        return;
    }
    for (const auto& track : localStreams.front()->GetTracks()) {
        const auto stream = track->GetIStream();
        // A track without a stream or SDP is passed over, so the remaining tracks are still
        // searched.
        if (stream == nullptr) {
            continue;
        }
        const auto sdp = stream->GetSdp();
        if (sdp == nullptr || sdp->GetSdpMedias().empty()) {
            continue;
        }
        // Matches on the SSRC of the media being reported on, not on that of the report's sender.
        // The break limits it to one publication per track, even if the SSRC were listed twice.
        for (uint32_t listed : protocol::sdp::SdpAccessHelper::GetSsrcs(sdp->GetSdpMedias().front())) {
            if (listed == report.mediaSsrc) {
                stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none)
                    ->PublishReceiverReport(report);
                break;
            }
        }
    }
}

// This handler and the four after it have empty bodies: SetupDecoder registers them, but these
// events from a slave are passed neither to the master nor to other slaves.
void MasterToSlavePeerConnectionPacketRouter::HandleGoodbye(RtcPeerConnectionIdType, const GoodbyePointer&) {}
void MasterToSlavePeerConnectionPacketRouter::HandleResendPacketRequest(RtcPeerConnectionIdType,
                                                                        const protocol::rtp::ResendPacketRequest&) {}
void MasterToSlavePeerConnectionPacketRouter::HandleKeyFrameRequest(RtcPeerConnectionIdType,
                                                                    const protocol::rtcp::KeyFrameRequest&) {}
void MasterToSlavePeerConnectionPacketRouter::HandleTemporaryMaximumMediaStreamBitRateRequest(
    RtcPeerConnectionIdType, const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&) {}
void MasterToSlavePeerConnectionPacketRouter::HandleTavrinTemporaryMaximumMediaStreamBitRateNotification(
    RtcPeerConnectionIdType, const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) {}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
