/*
 * Collects the parts of a peer connection through chained With calls, then wires sockets, SDP, RTP
 * and RTCP into the media stream the application sees. InitializeFromSockets has to come first: it
 * starts the socket steps without waiting for them. TryBuildMediaStream then makes the origins,
 * sets up the send side from the local SDP and hands that result to the receive side. Sections
 * that end in sockets go through the ICE agent's transport, the others are joined to another
 * stream by adapters. Shared lookups are changed in tasks on one thread-safe dispatcher, and much
 * of what is made lives as long as the SDP section it is registered with.
 */
#include "Webrtc/WebrtcMediaStreamBuilder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/Checks.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Common/Threading/IFutureContinuation.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "Protocol/Sdp/ConnectionInformation.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMediaAndCandidates.h"
#include "Webrtc/BundleTransport.h"
#include "Webrtc/IIceAgent.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/SocketRegistry.h"
#include "Webrtc/StreamOriginToRtcpSourceOriginAdapter.h"
#include "Webrtc/StreamSubscriptionToRtcpSourceSubscriptionAdapter.h"
#include "Webrtc/StunUsernameRegistry.h"
#include "Webrtc/WebrtcMediaStreamBuilderFirstValidPacketHandler.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tavrin {
namespace webrtc {

namespace sdp = protocol::sdp;
namespace rtp = protocol::rtp;
namespace rtcp = protocol::rtcp;

namespace {

// Holds one object until disposed.
class KeptObject final : public disposable::IDisposable {
public:
    // Taking shared_ptr<const void> lets one class keep objects of unrelated types; the control
    // block still destroys each with its proper deleter.
    explicit KeptObject(std::shared_ptr<const void> object) : object_(std::move(object)) {}
    // A clone shares the object, so the object can go only when the original and all clones have
    // been disposed or destroyed.
    std::unique_ptr<disposable::IDisposable> Clone() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::make_unique<KeptObject>(object_);
    }
    void Dispose() override {
        // Declared before the lock, and therefore destroyed after it: the mutex is already free
        // when the last reference goes. In the other order the destructor of the kept object would
        // run under the mutex and could deadlock if it came back to this holder.
        std::shared_ptr<const void> released;
        std::lock_guard<std::mutex> lock(mutex_);
        released.swap(object_);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const void> object_;
};

// The one owner of a registration that a dispatched task handed back shared: disposing or destroying it
// disposes the registration. A clone in its place would leave the registration to end whenever the
// last copy of the task's result goes, which for a registration that any of its clones ends is at once.
class OwnedRegistration final : public disposable::IDisposable {
public:
    explicit OwnedRegistration(std::shared_ptr<disposable::IDisposable> registration)
        : registration_(std::move(registration)) {}
    ~OwnedRegistration() override { Dispose(); }
    // After disposal there is nothing left to clone, so the caller gets an empty owner whose
    // disposal does nothing, not a null pointer.
    std::unique_ptr<disposable::IDisposable> Clone() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return registration_ != nullptr ? registration_->Clone() : std::make_unique<OwnedRegistration>(nullptr);
    }
    void Dispose() override {
        std::shared_ptr<disposable::IDisposable> released;
        {
            // The swap under the lock lets just one caller obtain the registration, so an explicit
            // Dispose followed by the destructor ends it once. The registration's own Dispose runs
            // after the lock is released, because it is foreign code that may take other locks.
            std::lock_guard<std::mutex> lock(mutex_);
            released.swap(registration_);
        }
        if (released != nullptr) {
            released->Dispose();
        }
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<disposable::IDisposable> registration_;
};

// Calls its function once, when the future it was added to completes.
class CallbackContinuation final : public threading::IFutureContinuation {
public:
    explicit CallbackContinuation(std::function<void()> function) : function_(std::move(function)) {}
    void Invoke() override {
        std::function<void()> function;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Emptying the member under the lock is what makes a second Invoke do nothing. The
            // function runs outside the lock, and what it captured is released when this local
            // goes away, even if the continuation itself lives on.
            function.swap(function_);
        }
        if (function) {
            function();
        }
    }

private:
    std::mutex mutex_;
    std::function<void()> function_;
};

bool IsOffer(const RtcSessionDescription& description) {
    return description.type == RtcSdpType::kOffer;
}

bool Has(const std::shared_ptr<sdp::SdpMedia>& media, sdp::SdpAttributeValueType type) {
    return media->ContainsAttributeLines(type);
}

// Goes by the direction lines that ContainsAttributeLines reports: a section with none of them
// neither sends nor receives here. A kSendRecv section satisfies both this test and Receives.
bool Sends(const std::shared_ptr<sdp::SdpMedia>& media) {
    return Has(media, sdp::SdpAttributeValueType::kSendOnly) || Has(media, sdp::SdpAttributeValueType::kSendRecv);
}

bool Receives(const std::shared_ptr<sdp::SdpMedia>& media) {
    return Has(media, sdp::SdpAttributeValueType::kRecvOnly) || Has(media, sdp::SdpAttributeValueType::kSendRecv);
}

std::string MediaTypeText(const std::shared_ptr<sdp::SdpMedia>& media) {
    const auto& type = media->GetMediaLineValue()->GetMedia();
    if (type.IsUnknown()) {
        return type.GetText();
    }
    std::ostringstream text;
    text << type.GetValue();
    return text.str();
}

bool SameMediaType(const std::shared_ptr<sdp::SdpMedia>& a, const std::shared_ptr<sdp::SdpMedia>& b) {
    return a->GetMediaLineValue()->GetMedia() == b->GetMediaLineValue()->GetMedia();
}

std::string MediaLineText(const std::shared_ptr<sdp::SdpMedia>& media) {
    std::ostringstream text;
    text << *media->GetMediaLineValue();
    return text.str();
}

// Stands for a track's description where streams carry a single section. A null stream, a stream
// without SDP and an SDP without sections all give null, so callers can probe any stream and test
// just the result.
std::shared_ptr<sdp::SdpMedia> FirstMedia(const std::shared_ptr<IStream>& stream) {
    const auto description = stream != nullptr ? stream->GetSdp() : nullptr;
    if (description == nullptr || description->GetSdpMedias().empty()) {
        return nullptr;
    }
    return description->GetSdpMedias().front();
}

// The section of a description at the index that another description's section has: offer and
// answer pair their sections by position.
std::shared_ptr<sdp::SdpMedia> SectionAtIndexOf(const std::shared_ptr<sdp::Sdp>& description,
                                                const std::shared_ptr<sdp::SdpMedia>& media) {
    // Compares the index each section reports, not its place in the list. A section with index 2
    // finds the counterpart that also reports 2, and gets null when the other description has no
    // such section; callers treat that null as a failed negotiation.
    for (const auto& candidate : description->GetSdpMedias()) {
        if (candidate->GetIndexInParentSdp() == media->GetIndexInParentSdp()) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace

// The application's ready-to-send-RTCP callback runs at most once per builder.
struct WebrtcMediaStreamBuilder::ReadyToSendState {
    std::atomic<bool> requested{false};
    std::once_flag once;
};

// The state created here, in contrast to the injected parts, sits behind shared pointers. Const
// build methods can thereby still change it, as RunSocketTasks does with socketSetupState_, and
// dispatched tasks can hold a piece of it without reaching through the builder. The logger is a
// placeholder without a connection id until WithPeerConnectionId replaces it.
WebrtcMediaStreamBuilder::WebrtcMediaStreamBuilder(
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const IDestinationPipelineHeadFactory>& destinationPipelineHeadFactory,
    const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory>& rtcpDestinationPipelineHeadFactory,
    const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
    const std::shared_ptr<const sdp::IConnectionCandidateParser>& connectionCandidateParser,
    const std::shared_ptr<const ActiveStunConnectionSelectionStrategyFactory>& selectionStrategyFactory,
    const std::shared_ptr<const IRtpStreamDestinationPipelineFactory>& rtpStreamDestinationPipelineFactory,
    const std::shared_ptr<const IRtcpDestinationPipelineHeadInitializationFactory>& rtcpInitializationFactory,
    const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<const WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory>& firstValidPacketFactory,
    const std::shared_ptr<SubscriptionRtcpStatisticsManager>& subscriptionRtcpStatisticsManager,
    const std::shared_ptr<ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
    const std::shared_ptr<IRemoteSdpRegistry>& remoteSdpRegistry,
    const std::shared_ptr<ILocalSdpRegistry>& localSdpRegistry,
    const std::shared_ptr<ILocalCandidateRegistry>& localCandidateRegistry,
    const std::shared_ptr<IRemoteCandidateRegistry>& remoteCandidateRegistry)
    : disposableFactory_(disposableFactory),
      dispatcherFactory_(dispatcherFactory),
      threadSafeDisposableFactory_(threadSafeDisposableFactory),
      futureFactory_(futureFactory),
      destinationPipelineHeadFactory_(destinationPipelineHeadFactory),
      rtcpDestinationPipelineHeadFactory_(rtcpDestinationPipelineHeadFactory),
      mediaStreamFactory_(mediaStreamFactory),
      connectionCandidateParser_(connectionCandidateParser),
      selectionStrategyFactory_(selectionStrategyFactory),
      rtpStreamDestinationPipelineFactory_(rtpStreamDestinationPipelineFactory),
      rtcpInitializationFactory_(rtcpInitializationFactory),
      streamAdapterFactory_(streamAdapterFactory),
      firstValidPacketFactory_(firstValidPacketFactory),
      subscriptionRtcpStatisticsManager_(subscriptionRtcpStatisticsManager),
      threadDispatchedStreamManager_(threadDispatchedStreamManager),
      remoteSdpRegistry_(remoteSdpRegistry),
      localSdpRegistry_(localSdpRegistry),
      localCandidateRegistry_(localCandidateRegistry),
      remoteCandidateRegistry_(remoteCandidateRegistry),
      keyLookup_(std::make_shared<rtp::RtpStatisticsKeyLookup>()),
      ntpTimeStampConverters_(std::make_shared<rtcp::NtpTimeStampConverterCollection>()),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)),
      rtcpDestinationFutures_(std::make_shared<std::vector<std::shared_ptr<threading::IFuture<void>>>>()),
      readyToSendState_(std::make_shared<ReadyToSendState>()),
      socketSetupState_(std::make_shared<std::atomic<SocketSetupState>>(SocketSetupState::kNotStarted)) {}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithLocalSdp(const std::shared_ptr<RtcSessionDescription>& localSdp) {
    localSdp_ = localSdp;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithRemoteSdp(const std::shared_ptr<RtcSessionDescription>& remoteSdp) {
    remoteSdp_ = remoteSdp;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithSdpMediaAndSocketsCollection(
    const std::shared_ptr<sdp::SdpMediaAndSocketsCollection>& collection) {
    sdpMediaAndSocketsCollection_ = collection;
    // A dispatcher set earlier through WithThreadSafeDispatcher wins over the one derived here.
    // Otherwise the first socket in the map serves as dispatcher, so the builder's tasks run where
    // that socket's work runs; a collection without sockets gets a dispatcher of its own.
    if (threadsafeDispatcher_ == nullptr && collection != nullptr) {
        if (!collection->containersBySocket.empty()) {
            threadsafeDispatcher_ =
                dispatcherFactory_->EnsureThreadSafety(collection->containersBySocket.begin()->first);
        } else {
            threadsafeDispatcher_ =
                dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
                    100, "WebrtcMediaStreamBuilder", threading::ProducerConsumerOverflowPolicy::Fail, false));
        }
    }
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithSharedSocketProxy(const std::shared_ptr<SharedSocketProxy>& proxy) {
    sharedSocketProxy_ = proxy;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithTimerFactory(
    const std::shared_ptr<network::ITimerFactory>& timerFactory) {
    timerFactory_ = timerFactory;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithThreadSafeDispatcher(
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) {
    // Replaces the dispatcher unconditionally, even one derived from the sockets collection. It
    // has to be settled before InitializeFromSockets, whose first step keeps the dispatcher it was
    // made with.
    threadsafeDispatcher_ = dispatcher;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithRtpTimeSeriesBuilderFactory(
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& factory) {
    rtpTimeSeriesBuilderFactory_ = factory;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithTimeSeriesBuilderFactory(
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) {
    timeSeriesBuilderFactory_ = factory;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithStunUsernameRegistry(
    const std::shared_ptr<StunUsernameRegistry>& registry) {
    stunUsernameRegistry_ = registry;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithRtpPipelineInitializedCallback(
    const std::function<void()>& callback) {
    rtpPipelineInitializedCallback_ = callback;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithReadyToReceiveRtpPacketsCallback(
    const std::function<void()>& callback) {
    readyToReceiveRtpPacketsCallback_ = callback;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithReadyToSendRtcpPacketsCallback(
    const std::function<void()>& callback) {
    readyToSendRtcpPacketsCallback_ = callback;
    // The trigger captures the callback and the state by value and never the builder, so it can
    // run after the builder is gone. The state belongs to the builder and not to the trigger:
    // setting another callback makes a new trigger, but does not grant a second run.
    const auto state = readyToSendState_;
    readyToSendTrigger_ = [callback, state] {
        if (!state->requested.exchange(true)) {
            std::call_once(state->once, callback);
            return;
        }
        // A later caller waits for the first run to finish before it reports.
        std::call_once(state->once, [] {});
        TAVRIN_DEBUG_ASSERT(false, "readyToSendRtcpCallBack was attempted to be called more than once");
    };
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithReadyToReceiveRtcpPacketsCallback(
    const std::function<void(const network::SocketId&)>& callback) {
    readyToReceiveRtcpPacketsCallback_ = callback;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) {
    iceAgent_ = iceAgent;
    // The strategy is bound to this agent's connection collection and to the logger of this
    // moment. Call WithPeerConnectionId earlier if the strategy's log lines are to carry the
    // connection id. A null agent, or a missing strategy factory, leaves the strategy null.
    selectionStrategy_ = iceAgent != nullptr && selectionStrategyFactory_ != nullptr
                             ? selectionStrategyFactory_->Create(iceAgent->GetStunConnectionCollection(), logger_)
                             : nullptr;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithIpAddressFilter(
    const std::shared_ptr<const network::IIpAddressFilter>& filter) {
    ipAddressFilter_ = filter;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::AddLocalMediaStream(const std::shared_ptr<IMediaStream>& stream) {
    localMediaStreams_.push_back(stream);
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithPeerConnectionId(const std::uint64_t& peerConnectionId) {
    peerConnectionId_ = peerConnectionId;
    // The logger takes only the low 32 bits of the id, while peerConnectionId_ keeps all 64. An id
    // of 4294967297, which is 2^32 + 1, therefore shows up in the log as 1.
    logger_ = std::make_shared<logging::Logger>("", static_cast<uint32_t>(peerConnectionId), false);
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithWebrtcManagersBySocketId(
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId) {
    managersBySocketId_ = managersBySocketId;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithSteamEndingStreams(
    const std::vector<std::shared_ptr<IStreamOrigin>>& streams) {
    streamEndingStreams_ = streams;
    return *this;
}

IMediaStreamBuilder& WebrtcMediaStreamBuilder::WithFinalPayloadFilters(const PayloadFilterList& filters) {
    finalPayloadFilters_ = filters;
    return *this;
}

// Turns a plain shared reference into a disposable, so that an SDP section can own pipeline parts
// that have no disposal of their own. The object stays alive at least until the section's
// registration is disposed.
std::unique_ptr<disposable::IDisposable> WebrtcMediaStreamBuilder::Keep(std::shared_ptr<const void> object) const {
    return std::make_unique<KeptObject>(std::move(object));
}

// Null when no agent is set or when the agent does not implement the transport interface. The
// socket-ending methods further down use the result without a test: they rely on
// TryBuildMediaStream, which turns away a socket-ending connection without a transport before it
// calls them.
std::shared_ptr<IMediaStreamBuilderTransport> WebrtcMediaStreamBuilder::GetTransport() const {
    return std::dynamic_pointer_cast<IMediaStreamBuilderTransport>(iceAgent_);
}

// Selects the mode of the whole connection. A single section that ends in a stream makes this
// false, even if the others end in sockets. A description without sections gives true, as all_of
// does for an empty range, and so counts as socket-ending. Needs localSdp_ and its SDP to be set.
bool WebrtcMediaStreamBuilder::EveryLocalSectionEndsInSocket() const {
    const auto& medias = localSdp_->sdp->GetSdpMedias();
    return std::all_of(medias.begin(), medias.end(), [](const std::shared_ptr<sdp::SdpMedia>& media) {
        return sdp::SdpAccessHelper::EndsInSocket(media);
    });
}

// ---- initialisation from sockets ------------------------------------------------------------------

bool WebrtcMediaStreamBuilder::InitializeFromSockets() {
    // These checks guard the values that are copied into the socket tasks below. The tasks run
    // later and on other threads, where a missing part could no longer be reported to the caller
    // that forgot it.
    TAVRIN_CHECK(sdpMediaAndSocketsCollection_ != nullptr, "Need to call WithSdpMediaAndSocketsCollection first");
    TAVRIN_CHECK(sharedSocketProxy_ != nullptr, "Need to call WithSharedSocketProxy first");
    TAVRIN_CHECK(localSdp_ != nullptr && localSdp_->sdp != nullptr, "Need to call WithLocalSdp first");
    TAVRIN_CHECK(timeSeriesBuilderFactory_ != nullptr, "Need to call WithTimeSeriesBuilderFactory first");
    TAVRIN_CHECK(rtpTimeSeriesBuilderFactory_ != nullptr, "Need to call WithRtpTimeSeriesBuilderFactory first");
    // Set before anything can fail. A later TryBuildMediaStream therefore passes its check for
    // this call and reports a failed set-up through socketSetupState_ as an ordinary error.
    initialized_ = true;
    if (!EveryLocalSectionEndsInSocket()) {
        socketSetupState_->store(SocketSetupState::kSucceeded);
        return true;
    }

    // The local task, then one task per socket, each on the dispatcher that owns what it touches.
    // Each task starts the next when it has finished: the caller never waits, so a connection that
    // shares its thread with a socket cannot stall on it.
    const auto tasks = std::make_shared<SocketTasks>();
    // The tasks capture these copies, not the builder's members. A With call made after this
    // point, from whatever thread, does not alter what a queued task sees.
    const auto localSdp = localSdp_->sdp;
    const auto collection = sdpMediaAndSocketsCollection_;
    const auto iceAgent = iceAgent_;
    const auto managers = managersBySocketId_;
    const auto localCandidateRegistry = localCandidateRegistry_;
    const auto localSdpRegistry = localSdpRegistry_;
    const auto timerFactory = timerFactory_;
    const auto logger = logger_;
    const auto transport = GetTransport();
    // Without a transport there is no DTLS description to create. The failure is stored as well as
    // returned, so a caller that ignores the result is still stopped in TryBuildMediaStream.
    if (transport == nullptr) {
        TAVRIN_LOG(logger_, Warn) << "The ICE agent does not provide the transport of the media-stream builder";
        socketSetupState_->store(SocketSetupState::kFailed);
        return false;
    }
    // An offer's sections may offer both SDES and DTLS: only the answer settles which handshakes come,
    // so the handshakes of an offer are made known when the build has the negotiated sections.
    const bool handshakesSettled = !IsOffer(*localSdp_);
    // The first step creates the candidate and SDP managers, and the sockets are registered only
    // after it has returned true, so no socket is registered before its managers have been
    // created. Both registrations are handed to the local SDP, which ties the managers' lives to
    // that description.
    tasks->emplace_back(threadsafeDispatcher_, [=] {
        const auto dtlsContextManager = iceAgent->GetDtlsContextManager();
        if (handshakesSettled) {
            dtlsContextManager->Initialize(transport->CreateDtlsSessionDescription(localSdp));
        }
        localSdp->AddDisposableRegistration(
            localCandidateRegistry->CreateManagers(collection->containersBySocketId, managers));
        localSdp->AddDisposableRegistration(localSdpRegistry->CreateManagers(collection->containersBySocketId, managers,
                                                                             iceAgent->GetStunConnectionCollection(),
                                                                             dtlsContextManager, timerFactory, logger));
        return true;
    });
    const auto registry = iceAgent_->GetSocketRegistry();
    for (const auto& entry : collection->containersBySocket) {
        // One task covers all sections that share a socket. With two sockets, one carrying audio
        // and video and the other a single section, the list holds three tasks: the local one and
        // one per socket.
        MediaList medias;
        for (const auto& container : entry.second) {
            medias.push_back(container->media);
        }
        const auto socket = entry.first;
        const auto proxy = sharedSocketProxy_;
        const auto filter = ipAddressFilter_;
        const auto timeSeries = timeSeriesBuilderFactory_;
        tasks->emplace_back(socket,
                            [=] { return registry->TryRegisterSocket(timeSeries, filter, proxy, socket, medias); });
    }
    // Stored before the first dispatch. If it came after, a task that finished quickly could have
    // written its final state already, and that result would be overwritten with kPending for
    // good.
    socketSetupState_->store(SocketSetupState::kPending);
    RunSocketTasks(0, tasks);
    // True means only that nothing has failed so far; the steps may still be queued. A step that
    // fails later shows up as kFailed when TryBuildMediaStream reads the state.
    return socketSetupState_->load() != SocketSetupState::kFailed;
}

void WebrtcMediaStreamBuilder::RunSocketTasks(std::size_t index,
                                              const std::shared_ptr<const SocketTasks>& tasks) const {
    // Reaching the end of the list is the only way this chain succeeds. With three tasks the
    // indices 0, 1 and 2 each run their step and hand on index + 1; the call with index 3 finds
    // nothing left and stores kSucceeded.
    if (index >= tasks->size()) {
        socketSetupState_->store(SocketSetupState::kSucceeded);
        return;
    }
    // The collection may change while the steps run; they keep the dispatchers they were made with.
    const auto& dispatcher = (*tasks)[index].first;
    // The task holds the builder strongly, so the chain goes on even if the caller drops the
    // builder after InitializeFromSockets. This needs the builder to be owned by a shared_ptr.
    const auto self = shared_from_this();
    const auto state = socketSetupState_;
    const auto logger = logger_;
    dispatcher->Dispatch(
        [self, index, tasks, state, logger] {
            bool succeeded = false;
            // A standard exception counts as a failed step. It is logged here, on the dispatcher's
            // thread, because the caller that started the chain has long returned and cannot catch
            // it.
            try {
                succeeded = (*tasks)[index].second();
            } catch (const std::exception& error) {
                TAVRIN_LOG(logger, Warn) << "Socket set-up failed: " << error.what();
            }
            if (!succeeded) {
                TAVRIN_LOG(logger, Warn) << "Unable to initialize from sockets at step [" << index << "]";
                // Returning without a further RunSocketTasks call ends the chain: sockets later in
                // the list are not registered. What earlier steps registered is not undone here.
                state->store(SocketSetupState::kFailed);
                return;
            }
            self->RunSocketTasks(index + 1, tasks);
        },
        "WebrtcMediaStreamBuilder::InitializeFromSockets");
}

// ---- the build ------------------------------------------------------------------------------------

bool WebrtcMediaStreamBuilder::TryBuildMediaStream(std::shared_ptr<IMediaStream>* mediaStream,
                                                   boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
                                                   std::unique_ptr<disposable::DisposableList>* disposables,
                                                   std::string* errorMessage) const {
    // Runs the build in a fixed order: DTLS, remote usernames, handshake callbacks, origins, send
    // side, receive side, registries, remote candidates. A false result may leave some outputs
    // already written, *mediaStream among them, and errorMessage is filled on some failing paths
    // only. Callers should go by the return value and use the outputs only when it is true.
    TAVRIN_CHECK(initialized_, "Need to call WebrtcMediaStreamBuilder::InitializeFromSockets first");
    TAVRIN_CHECK(sdpMediaAndSocketsCollection_ != nullptr || threadsafeDispatcher_ != nullptr,
                 "Need to call WithSdpMediaAndSocketsCollection or WithThreadSafeDispatcher first");
    TAVRIN_CHECK(localSdp_ != nullptr && localSdp_->sdp != nullptr, "Need to call WithLocalSdp first");
    TAVRIN_CHECK(remoteSdp_ != nullptr && remoteSdp_->sdp != nullptr, "Need to call WithRemoteSdp first");
    TAVRIN_CHECK(rtpTimeSeriesBuilderFactory_ != nullptr, "Need to call WithRtpTimeSeriesBuilderFactory first");
    TAVRIN_CHECK(stunUsernameRegistry_ != nullptr, "Need to call WithStunUsernameRegistry first");
    TAVRIN_CHECK(iceAgent_ != nullptr, "Need to call WithIceAgent first");

    // Only a failure that is already known stops the build. In the state kPending it goes on while
    // sockets are still being registered on their own dispatchers.
    if (socketSetupState_->load() == SocketSetupState::kFailed) {
        *errorMessage = "Error initializing from sockets";
        return false;
    }
    const auto localSdp = localSdp_->sdp;
    const auto remoteSdp = remoteSdp_->sdp;
    const auto transport = GetTransport();
    // Held in a local because *disposables does not exist yet. If one of the early returns below
    // is taken, the handlers go with this local.
    std::unique_ptr<disposable::IDisposable> dtlsHandlers;
    if (transport != nullptr) {
        dtlsHandlers = iceAgent_->InitializeDtlsContextManager(transport->CreateDtlsSessionDescription(remoteSdp));
    }
    // The counterpart of handshakesSettled in InitializeFromSockets: a local answer has had its
    // sections passed to the DTLS context manager there, a local offer has them passed here. The
    // two conditions exclude each other, so the manager gets the local sections from one of the
    // two places.
    if (transport != nullptr && EveryLocalSectionEndsInSocket() && IsOffer(*localSdp_)) {
        // The local offer as the answer left it: a section answered without crypto uses DTLS.
        const auto dtlsContextManager = iceAgent_->GetDtlsContextManager();
        const auto negotiated = transport->CreateDtlsSessionDescription(localSdp);
        threadsafeDispatcher_->Dispatch(
            [dtlsContextManager, negotiated] { dtlsContextManager->Initialize(negotiated); },
            "Initialize the DTLS context manager with the negotiated local sections");
    }

    const bool everyEndsInSocket = EveryLocalSectionEndsInSocket();
    const auto localCredentials =
        sdp::SdpAccessHelper::TryGetIceCredentialsCollection(sdp::SdpAccessHelper::GetActiveMedias(localSdp));
    if (everyEndsInSocket) {
        if (sdpMediaAndSocketsCollection_ == nullptr || transport == nullptr) {
            TAVRIN_LOG(logger_, Warn) << "A connection whose media ends in its sockets needs the sockets collection "
                                         "and a transport for the media-stream builder";
            return false;
        }
        // Comes before *disposables and *mediaStream are assigned, so a failure here leaves both
        // of them as the caller passed them.
        if (!remoteSdpRegistry_->TryInitializeConnectionManagersWithUsernames(
                remoteSdp, localCredentials, *sdpMediaAndSocketsCollection_, iceAgent_)) {
            return false;
        }
    }

    *disposables = std::make_unique<disposable::DisposableList>();
    (*disposables)->AddDisposable(std::move(dtlsHandlers));

    if (everyEndsInSocket) {
        // The task only borrows the list, which *disposables goes on owning. That depends on the
        // dispatch having run the lambda by the time it returns; a fire-and-forget dispatch could
        // write to a list that has been moved or disposed.
        disposable::DisposableList* list = disposables->get();
        const auto self = shared_from_this();
        if (!threading::DispatcherUtilities::DispatchBoolReturningLambda(
                dispatcherFactory_, threadsafeDispatcher_,
                [self, list] { return self->TrySetupRtpMessageHandlerCallbacks(list); })) {
            return false;
        }
    }

    // The origins come back in the order in which the stream factory visits the sending sections,
    // and TryGetMedias later repeats that order to pair them. Both have to work from the same
    // description, which is why both ask OriginSourceSdp.
    OriginList origins;
    *mediaStream = mediaStreamFactory_->CreateMediaStreamFromSendingTracks(OriginSourceSdp(), &origins);

    // The send side goes first because the receive side consumes its result: the subscriptions to
    // connect to RTCP and the NTP converter collection. Both sides also add to the RTCP
    // destination futures.
    LocalSdpReturnType result;
    if (!TrySetupStreamsFromLocalSdp(origins, &result)) {
        *errorMessage = "Error setting up streams from local sdp";
        return false;
    }
    if (!TrySetupStreamsFromRemoteSdp(result, origins, disposables)) {
        *errorMessage = "Error setting up streams from remote sdp";
        return false;
    }
    // A connection without a sockets collection, set up with a dispatcher alone, has no sockets to
    // register descriptions for and skips both registries.
    if (sdpMediaAndSocketsCollection_ != nullptr) {
        if (!localSdpRegistry_->TryRegisterLocalSdp(localSdp, iceAgent_->GetDtlsContextManager(),
                                                    *sdpMediaAndSocketsCollection_, managersBySocketId_, logger_)) {
            *errorMessage = "Error registering local sdp";
            return false;
        }
        if (!remoteSdpRegistry_->TryRegisterRemoteSdp(remoteSdp, iceAgent_->GetDtlsContextManager(),
                                                      *sdpMediaAndSocketsCollection_, managersBySocketId_, logger_)) {
            *errorMessage = "Error registering remote sdp";
            return false;
        }
    }
    // Has to follow both stream set-ups. The futures are aggregated at this moment, so one added
    // afterwards would not hold back the ready-to-send callback.
    CallOnRtcpDestinationInitialization();

    if (everyEndsInSocket) {
        std::vector<sdp::SdpMediaAndCandidates> candidates;
        if (!connectionCandidateParser_->TryGetConnectionCandidates(remoteSdp, &candidates)) {
            return false;
        }
        // Sections whose mid is in this set keep their entry but lose their candidates. If mids
        // "0" and "1" are listed and "1" is bundled away, the registry still receives two
        // sections, the second with an empty candidate list. A section without a mid keeps its
        // candidates, as it cannot be looked up.
        const auto bundledAway = BundleTransport::BundledAwayMids(remoteSdp, *sdpMediaAndSocketsCollection_);
        for (auto& section : candidates) {
            std::string mid;
            if (sdp::SdpAccessHelper::TryGetMid(section.media, &mid) && bundledAway.count(mid) != 0) {
                section.candidates.clear();
            }
        }
        remoteCandidateRegistry_->RegisterRemoteCandidates(candidates, localCredentials, *sdpMediaAndSocketsCollection_,
                                                           managersBySocketId_);
    }
    *localMediaStream = result.localMediaStream;
    return true;
}

// Checks that a track's stream describes one section and that this section has the media type of
// the negotiated one. The send side gives up when the answer is false, because its later steps
// read the SSRC from that single section.
bool WebrtcMediaStreamBuilder::AssertStreamSdpIteratorAndSdpMediaIteratorAreGood(
    const std::shared_ptr<sdp::Sdp>& streamSdp, const std::shared_ptr<sdp::SdpMedia>& sdpMedia) const {
    if (streamSdp == nullptr || streamSdp->GetSdpMedias().size() != 1) {
        TAVRIN_DEBUG_ASSERT(false, "The MediaTrack's stream should only have one media count");
        return false;
    }
    const auto& streamMedia = streamSdp->GetSdpMedias().front();
    if (!SameMediaType(streamMedia, sdpMedia)) {
        TAVRIN_DEBUG_ASSERT(false, "Media type [" << MediaTypeText(streamMedia)
                                                  << "] has to match media type in array [" << MediaTypeText(sdpMedia)
                                                  << "], but it didn't.");
        return false;
    }
    return true;
}

bool WebrtcMediaStreamBuilder::TrySetupRtpMessageHandlerCallbacks(disposable::DisposableList* disposables) const {
    const auto transport = GetTransport();
    // The callbacks are copied into the handlers, so the registrations do not depend on the
    // builder staying alive. They end with the caller's disposables list. The RTP callback takes
    // no argument and the socket id is dropped, whereas the RTCP callback passes the id on.
    const auto rtpCallback = readyToReceiveRtpPacketsCallback_;
    disposables->AddDisposable(transport->RegisterRtpHandshakeComplete([rtpCallback](const network::SocketId&) {
        if (rtpCallback) {
            rtpCallback();
        }
    }));
    const auto rtcpCallback = readyToReceiveRtcpPacketsCallback_;
    disposables->AddDisposable(transport->RegisterRtcpHandshakeComplete([rtcpCallback](const network::SocketId& id) {
        if (rtcpCallback) {
            rtcpCallback(id);
        }
    }));
    return true;
}

// ---- readiness ------------------------------------------------------------------------------------

void WebrtcMediaStreamBuilder::AddMethodToCallOnRtcpDestinationInitialization(
    const std::shared_ptr<threading::IFuture<void>>& future, const std::shared_ptr<sdp::SdpMedia>& /*media*/) const {
    // Pipeline heads may come without a future. Skipping null keeps the aggregate to real futures,
    // so that a head with nothing to wait for does not take part.
    if (future != nullptr) {
        rtcpDestinationFutures_->push_back(future);
    }
}

void WebrtcMediaStreamBuilder::CallOnRtcpDestinationInitialization() const {
    // Without a ready-to-send callback there is no trigger, and aggregating the futures would
    // serve nobody. Receive-only builds may leave it unset, since only the set-up of local streams
    // insists on it.
    const auto trigger = readyToSendTrigger_;
    if (!trigger) {
        return;
    }
    // Once, when every RTCP destination head of the connection has its pipelines, however many.
    const auto aggregate = futureFactory_->Aggregate(*rtcpDestinationFutures_);
    auto continuation = std::make_shared<CallbackContinuation>(trigger);
    aggregate->AddContinuation(continuation);
    // The local SDP holds both the aggregate and its continuation. Whatever the future itself
    // keeps, neither disappears between this call and the completion of the last RTCP head while
    // the description lives.
    std::shared_ptr<const void> kept =
        std::make_shared<std::pair<std::shared_ptr<threading::IFuture<void>>, std::shared_ptr<CallbackContinuation>>>(
            aggregate, continuation);
    localSdp_->sdp->AddDisposableRegistration(Keep(std::move(kept)));
}

void WebrtcMediaStreamBuilder::SetupHandshakeStatusCallback(const std::shared_ptr<sdp::SdpMedia>& media) const {
    const auto transport = GetTransport();
    if (transport == nullptr) {
        return;
    }
    const auto callback = rtpPipelineInitializedCallback_;
    // The section is held weakly because the task may still be queued when the connection goes
    // away. A strong reference would prolong the section, and with it all the pipeline parts
    // registered on it.
    const std::weak_ptr<sdp::SdpMedia> weakMedia = media;
    threadsafeDispatcher_->Dispatch(
        [transport, callback, weakMedia] {
            const auto media = weakMedia.lock();
            if (media == nullptr) {
                return;
            }
            const auto future = transport->CreateHandshakeStatusFuture(media);
            // Without a future there is no handshake to observe, so the initialized callback is
            // not scheduled from here.
            if (future == nullptr) {
                return;
            }
            auto continuation = std::make_shared<CallbackContinuation>([callback] {
                if (callback) {
                    callback();
                }
            });
            future->AddContinuation(continuation);
            std::shared_ptr<const void> kept = std::make_shared<
                std::pair<std::shared_ptr<threading::IFuture<void>>, std::shared_ptr<CallbackContinuation>>>(
                future, continuation);
            // The future and its continuation are stored on the section they report about, so the
            // pending callback is let go together with the section. The continuation holds only
            // the callback, not the section, and therefore forms no cycle.
            media->AddDisposableRegistration(std::make_unique<KeptObject>(std::move(kept)));
        },
        "void tavrin::webrtc::WebrtcMediaStreamBuilder::SetupHandshakeStatusCallback(const "
        "std::shared_ptr<protocol::sdp::SdpMedia> &) const");
}

// ---- the send side --------------------------------------------------------------------------------

bool WebrtcMediaStreamBuilder::TrySetupStreamsFromLocalSdp(const OriginList& streamEndingOrigins,
                                                           LocalSdpReturnType* result) const {
    // Having no local stream is valid and means a connection that only receives. The result then
    // has no subscriptions, but still carries the converter collection, which the receive side
    // needs in both modes.
    if (localMediaStreams_.empty()) {
        *result = LocalSdpReturnType{{}, ntpTimeStampConverters_, boost::none};
        return true;
    }
    if (localMediaStreams_.size() > 1) {
        TAVRIN_LOG(logger_, Warn) << "There should be exactly 1 local stream in this iteration, but we found ["
                                  << localMediaStreams_.size() << "] streams.";
        return false;
    }
    TAVRIN_CHECK(static_cast<bool>(rtpPipelineInitializedCallback_),
                 "Have to call WithRtpPipelineInitializedCallback first");
    TAVRIN_CHECK(static_cast<bool>(readyToSendRtcpPacketsCallback_),
                 "Have to call WithReadyToSendRtcpPacketsCallback first");

    // A lookup of this call's own, separate from keyLookup_, which the socket-ending receive side
    // uses. The send-side heads and the SSRC entries dispatched for them share this one.
    const auto keyLookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    const auto localMedias = sdp::SdpAccessHelper::GetActiveMedias(localSdp_->sdp);
    // Each sending section takes the first unused track of its media type: sections pair with tracks
    // by section, so receive-only sections of another type do not shift the pairing.
    auto tracks = localMediaStreams_.front()->GetTracks();
    std::vector<bool> used(tracks.size(), false);
    std::size_t sendingSections = 0;
    for (const auto& media : localMedias) {
        // Counts each active section that is not receive-only, the same test that skips sections
        // in the loop below. An audio section with kSendRecv and a video section with kRecvOnly
        // give 1. The two tests have to stay alike, because the count vouches for the indexing
        // there.
        sendingSections += Has(media, sdp::SdpAttributeValueType::kRecvOnly) ? 0 : 1;
    }
    const bool anyStreamEnding = !EveryLocalSectionEndsInSocket();
    // The loop below reads streamEndingStreams_[index], and index advances for every sending
    // section, whether it ends in a socket or not. The list therefore needs an entry for each of
    // them, also in a mixed description; a shorter list would be read past its end.
    if (anyStreamEnding && streamEndingStreams_.size() != sendingSections) {
        TAVRIN_LOG(logger_, Warn) << "Stream Ending Stream Origins size [" << streamEndingStreams_.size()
                                  << "] needs to be equal to number of matched local media tracks [" << sendingSections
                                  << "]";
        return false;
    }

    std::vector<SdpMediaAndSocketToSubscriptionMap> entries;
    std::vector<std::shared_ptr<IStream>> streams;
    std::size_t index = 0;
    for (std::size_t i = 0; i < localMedias.size(); ++i) {
        const auto& localMedia = localMedias[i];
        if (Has(localMedia, sdp::SdpAttributeValueType::kRecvOnly)) {
            continue;
        }
        // Offer and answer pair their sections by position.
        const auto remoteMedia = SectionAtIndexOf(remoteSdp_->sdp, localMedia);
        // Both a missing counterpart and one of another media type end the set-up: the pipelines
        // are built from the pair, and a mismatch would join, say, audio with video.
        if (remoteMedia == nullptr || !SameMediaType(remoteMedia, localMedia)) {
            TAVRIN_LOG(logger_, Warn) << "No remote media section of media type [" << MediaTypeText(localMedia)
                                      << "] at index [" << localMedia->GetIndexInParentSdp() << "]";
            return false;
        }
        std::shared_ptr<IMediaStreamTrack> track;
        // With tracks in the order video, audio and sections in the order audio, video, the audio
        // section passes over track 0 and takes track 1, and the video section then takes track 0.
        // Two audio sections get the audio tracks in list order. The used flag stops one track
        // from serving two sections.
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const auto trackMedia = used[t] ? nullptr : FirstMedia(tracks[t]->GetIStream());
            if (trackMedia != nullptr && SameMediaType(trackMedia, localMedia)) {
                used[t] = true;
                track = tracks[t];
                break;
            }
        }
        if (track == nullptr) {
            TAVRIN_LOG(logger_, Warn) << "No local track of media type [" << MediaTypeText(localMedia)
                                      << "] for the local media section [" << MediaLineText(localMedia) << "]";
            return false;
        }
        const auto stream = track->GetIStream();
        if (!AssertStreamSdpIteratorAndSdpMediaIteratorAreGood(stream->GetSdp(), localMedia)) {
            return false;
        }
        // The two casts ask different questions of the same stream. It may be an origin, a
        // subscription or both; if it is not a subscription, one is created from it. The origin
        // may stay null here: the stream-ending branch below refuses that, while the socket-ending
        // branch passes it on.
        const auto streamOrigin = std::dynamic_pointer_cast<IStreamOrigin>(stream);
        auto subscription = std::dynamic_pointer_cast<IStreamSubscription>(stream);
        if (subscription == nullptr) {
            subscription = stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
        }
        if (subscription == nullptr) {
            TAVRIN_LOG(logger_, Warn)
                << "TrySetupStreamsFromLocalSdp should only be called with a underlying stream subscription";
            return false;
        }
        // The section keeps the subscription from here on. A newly created one would otherwise be
        // held by nothing but the locals of this loop.
        localMedia->AddDisposableRegistration(Keep(subscription));

        sdp::SdpMediaSsrc ssrc = 0;
        if (!sdp::SdpAccessHelper::TryGetSsrc(localMedia, &ssrc)) {
            TAVRIN_LOG(logger_, Warn) << "We must be able to get an SSRC for this to work";
            return false;
        }
        const auto streamMedia = FirstMedia(stream);
        sdp::SdpMediaSsrc streamSsrc = 0;
        if (!sdp::SdpAccessHelper::TryGetSsrc(streamMedia, &streamSsrc)) {
            TAVRIN_LOG(logger_, Warn) << "Unable to get ssrc from local stream sdp";
            return false;
        }
        // A difference is logged and does not stop the set-up. From here on the SSRC of the local
        // SDP is used, not the one of the track's stream.
        if (ssrc != streamSsrc) {
            TAVRIN_LOG(logger_, Warn) << "Local sdp ssrc [" << ssrc << "] doesn't match local stream ssrc ["
                                      << streamSsrc << "]. Local Sdp Ssrc Media Line [" << MediaLineText(localMedia)
                                      << "]. Local Stream Media Line [" << MediaLineText(streamMedia) << "]";
        }

        std::shared_ptr<IStreamSubscription> pipelineSubscription;
        if (sdp::SdpAccessHelper::EndsInSocket(localMedia)) {
            if (!TrySetupSocketEndingLocalSection(subscription, streamOrigin, localMedia, remoteMedia, ssrc,
                                                  sendingSections, keyLookup, &entries, &pipelineSubscription)) {
                return false;
            }
        } else {
            // A stream-ending section hands its track's origin to the RTCP head, so a track that
            // is no origin cannot be used. An empty origin list means that the connection's media
            // stream came out without any sending track.
            if (streamOrigin == nullptr || streamEndingOrigins.empty()) {
                TAVRIN_LOG(logger_, Warn) << "We shouldn't ever get in a situation where neither "
                                             "sdpMediaAndSocketsCollection_ nor threadsafeDispatcher_ is set.";
                return false;
            }
            SdpMediaAndSocketToSubscriptionMap entry;
            if (!TryCreateStreamEndingStream(ssrc, streamEndingStreams_[index], subscription, streamOrigin,
                                             ntpTimeStampConverters_, localMedia, remoteMedia, keyLookup, &entry,
                                             &pipelineSubscription)) {
                return false;
            }
            entries.push_back(entry);
        }
        // Stays null for a stream-ending section whose remote side does not receive. Such a
        // section has an entry in the result but no stream in the local media stream.
        if (pipelineSubscription != nullptr) {
            streams.push_back(pipelineSubscription);
        }
        ++index;
    }
    boost::optional<std::shared_ptr<IMediaStream>> stream;
    // With no streams the optional remains empty, which callers can tell apart from a media stream
    // without tracks.
    if (!streams.empty()) {
        stream = mediaStreamFactory_->CreateMediaStreamWithoutClone(streams);
    }
    *result = LocalSdpReturnType{std::move(entries), ntpTimeStampConverters_, stream};
    return true;
}

// Builds the path from a local track to the socket: a thread-dispatched subscription, the pipeline
// heads on top of it, and the RTP destination pipeline behind them. Each part is registered on the
// local section as soon as it exists. A false return undoes nothing; what was made so far stays
// until the section is disposed.
bool WebrtcMediaStreamBuilder::TrySetupSocketEndingLocalSection(
    const std::shared_ptr<IStreamSubscription>& subscription, const std::shared_ptr<IStreamOrigin>& streamOrigin,
    const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia, uint32_t ssrc,
    std::size_t sendingSections, const std::shared_ptr<rtp::RtpStatisticsKeyLookup>& keyLookup,
    std::vector<SdpMediaAndSocketToSubscriptionMap>* entries,
    std::shared_ptr<IStreamSubscription>* pipelineSubscription) const {
    std::string username;
    // The username is optional. When there is one, the registry can later lead from this SSRC to
    // the username; without one the section is set up all the same.
    if (sdp::SdpAccessHelper::TryGetUsername(localMedia, &username)) {
        stunUsernameRegistry_->RegisterSsrcAndUsername(ssrc, username);
    }
    const std::size_t entryCount =
        sdpMediaAndSocketsCollection_ != nullptr ? sdpMediaAndSocketsCollection_->mediaAndSockets.size() : 0;
    // Only too few entries fail. One sending section with two entries passes, because receive-only
    // sections have entries in the collection as well.
    if (sendingSections > entryCount) {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "The number of tracks in the local stream [%zu] and the number of entries in the sdp media and "
                      "sockets collection [%zu] have to match",
                      sendingSections, entryCount);
        TAVRIN_LOG(logger_, Warn) << text;
        return false;
    }
    std::shared_ptr<rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization> initialization;
    if (!rtcpInitializationFactory_->TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
            localMedia, threadsafeDispatcher_, iceAgent_->GetSocketManager(), iceAgent_->GetStunConnectionCollection(),
            selectionStrategy_, iceAgent_->GetDtlsContextManager(), logger_, &initialization)) {
        return false;
    }
    // One converter serves both ends: it is offered to the collection under this SSRC and given to
    // the pipeline heads below. Two separate converters could map the same stream's timestamps
    // differently.
    const std::shared_ptr<time::INtpTimeStampConverter> converter =
        time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
    const auto streamId = subscription->GetStreamId();
    const auto converters = ntpTimeStampConverters_;
    // Other tasks touch the collection and the lookup on this dispatcher too, so the additions are
    // queued there and not made on the calling thread. Everything the task needs is captured by
    // value.
    threadsafeDispatcher_->Dispatch(
        [keyLookup, streamId, ssrc, converters, converter] {
            converters->AddNtpTimeStampConverterIfNeeded(rtp::parsing::RtpSsrc(ssrc), converter);
            keyLookup->AddSsrc(rtp::parsing::RtpSsrc(ssrc), streamId);
        },
        "Add SSRC to rtpStatisticsKeyLookup");

    // The manager hands back an existing decorator for the subscription or makes one, so the
    // subscription taken from it right after belongs to this section alone. The section keeps
    // both: the decorator is the source the second one was made from.
    const auto decorator = threadDispatchedStreamManager_->GetOrCreateThreadDispatchedStreamSubscription(
        subscription, threadsafeDispatcher_, logger_);
    const auto decorated = decorator->CreateStreamSubscription(logger_, boost::none, boost::none, boost::none);
    localMedia->AddDisposableRegistration(Keep(decorator));
    localMedia->AddDisposableRegistration(Keep(decorated));

    std::shared_ptr<IRtcpDestinationPipelineHead> head;
    std::shared_ptr<IStreamSubscription> sent;
    // Produces two results: the RTCP head, which may be null even on success, and the subscription
    // that the rest of the path has to use. The RTP pipeline below takes that second one and not
    // the decorated subscription, so RTP runs through the heads.
    if (!destinationPipelineHeadFactory_->TryCreatePipelineHeads(
            streamOrigin, decorated, localMedia, remoteMedia, threadsafeDispatcher_, initialization, converter,
            keyLookup, rtpTimeSeriesBuilderFactory_, timeSeriesBuilderFactory_, logger_, &head, &sent)) {
        TAVRIN_LOG(logger_, Warn) << "Unable to create Pipeline Heads";
        return false;
    }
    localMedia->AddDisposableRegistration(Keep(sent));
    localMedia->AddDisposableRegistration(
        rtpStreamDestinationPipelineFactory_->CreateSocketEndingRtpStreamDestinationPipeline(
            sent, localMedia, remoteMedia, timerFactory_, rtpTimeSeriesBuilderFactory_, iceAgent_->GetSocketManager(),
            selectionStrategy_, iceAgent_->GetDtlsContextManager(), finalPayloadFilters_, logger_));
    SetupHandshakeStatusCallback(localMedia);
    // Without a head there is no initialization future, so this section does not delay the
    // ready-to-send callback.
    if (head != nullptr) {
        AddMethodToCallOnRtcpDestinationInitialization(head->GetInitializationFuture(), localMedia);
        localMedia->AddDisposableRegistration(Keep(head));
    }
    // TrySetupSocketEndingSend goes through these entries later to connect incoming RTCP to the
    // subscription. The section is stored with it because the remote counterpart is found by its
    // index.
    entries->push_back(SdpMediaAndSocketToSubscriptionMap{localMedia, sent});
    *pipelineSubscription = sent;
    return true;
}

// Joins one local section to another stream in place of a socket. The two directions are handled
// apart, by what the remote section does: kRecvOnly runs only the first block, kSendOnly only the
// second and kSendRecv both. The RTP pipeline between them is made in every case.
bool WebrtcMediaStreamBuilder::TryCreateStreamEndingStream(
    uint32_t ssrc, const std::shared_ptr<IStreamOrigin>& streamEndingOrigin,
    const std::shared_ptr<IStreamSubscription>& subscription, const std::shared_ptr<IStreamOrigin>& trackOrigin,
    const std::shared_ptr<rtcp::NtpTimeStampConverterCollection>& converters,
    const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<rtp::RtpStatisticsKeyLookup>& keyLookup, SdpMediaAndSocketToSubscriptionMap* entry,
    std::shared_ptr<IStreamSubscription>* pipelineSubscription) const {
    localMedia->AddDisposableRegistration(Keep(streamEndingOrigin));
    const auto rtpAdapter = streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(streamEndingOrigin);
    // The pipeline holds its way into the origin weakly: the section keeps it, as it keeps the origin.
    localMedia->AddDisposableRegistration(Keep(rtpAdapter));

    std::shared_ptr<IStreamSubscription> sent;
    // The remote side receives what this section sends, so the outgoing path gets its pipeline
    // heads and an entry in the NTP converter collection. Otherwise sent stays null and the plain
    // subscription feeds the RTP pipeline.
    if (Receives(remoteMedia)) {
        const auto originAdapter = std::make_shared<StreamOriginToRtcpSourceOriginAdapter>(streamEndingOrigin);
        const auto initialization =
            rtcpInitializationFactory_->CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
                originAdapter, threadsafeDispatcher_, logger_);
        const std::shared_ptr<time::INtpTimeStampConverter> converter =
            time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
        threadsafeDispatcher_->Dispatch(
            [converters, ssrc, converter] {
                converters->AddNtpTimeStampConverterIfNeeded(rtp::parsing::RtpSsrc(ssrc), converter);
            },
            "Add ntp time stamp converter");
        // The same chain as on the socket-ending side: the shared decorator moves delivery to the
        // dispatcher, and the subscription taken from it feeds the pipeline heads. Both are kept
        // by the section.
        const auto decorator = threadDispatchedStreamManager_->GetOrCreateThreadDispatchedStreamSubscription(
            subscription, threadsafeDispatcher_, logger_);
        const auto decorated = decorator->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
        localMedia->AddDisposableRegistration(Keep(decorator));
        localMedia->AddDisposableRegistration(Keep(decorated));
        std::shared_ptr<IRtcpDestinationPipelineHead> head;
        if (!destinationPipelineHeadFactory_->TryCreatePipelineHeads(
                streamEndingOrigin, decorated, localMedia, remoteMedia, threadsafeDispatcher_, initialization,
                converter, keyLookup, rtpTimeSeriesBuilderFactory_, timeSeriesBuilderFactory_, logger_, &head, &sent)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to create pipeline heads");
            return false;
        }
        if (head != nullptr) {
            localMedia->AddDisposableRegistration(Keep(head));
        }
        // Statistics are looked up under the id of the subscription that comes out of the heads,
        // not under that of the track's own subscription, because the RTP is counted there.
        const auto sentId = sent->GetStreamId();
        threadsafeDispatcher_->Dispatch(
            [keyLookup, sentId, ssrc] { keyLookup->AddSsrc(rtp::parsing::RtpSsrc(ssrc), sentId); },
            "Add rtp statistics");
        // The section ends in another stream, not in a transport: there is no handshake to wait for.
        const auto callback = rtpPipelineInitializedCallback_;
        // The callback is queued, not called directly, so it arrives on the same dispatcher as the
        // handshake-driven one of socket-ending sections, and after the lookup entry queued just
        // before it if the dispatcher keeps its order.
        threadsafeDispatcher_->Dispatch(
            [callback] {
                if (callback) {
                    callback();
                }
            },
            "stream-ending RTP pipeline initialized");
        if (head != nullptr) {
            AddMethodToCallOnRtcpDestinationInitialization(head->GetInitializationFuture(), localMedia);
        }
    }
    // The RTCP head makes its sender reports from the outgoing statistics of the subscription it was
    // given, so the RTP goes through that same subscription to be counted under its id.
    localMedia->AddDisposableRegistration(
        rtpStreamDestinationPipelineFactory_->CreateStreamEndingRtpStreamDestinationPipeline(
            sent != nullptr ? sent : subscription, localMedia, remoteMedia, rtpTimeSeriesBuilderFactory_, rtpAdapter,
            logger_));
    // The remote side sends, so RTCP about its media has to be produced as well. This head is made
    // from the subscription's RTCP side and the track's origin, and it is independent of the head
    // made above: a kSendRecv section can add two futures to the ready-to-send condition.
    if (Sends(remoteMedia)) {
        const auto subscriptionAdapter =
            streamAdapterFactory_->CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(subscription);
        const auto initialization =
            rtcpInitializationFactory_->CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
                ssrc, localMedia->GetIndexInParentSdp(), subscriptionAdapter, converters, threadsafeDispatcher_,
                logger_);
        const auto head = rtcpDestinationPipelineHeadFactory_->CreateRtcpPipelineHead(
            localMedia, localMedia, remoteMedia, initialization, trackOrigin, threadsafeDispatcher_, keyLookup,
            rtpTimeSeriesBuilderFactory_, timeSeriesBuilderFactory_, logger_);
        if (head != nullptr) {
            const auto headId = head->GetStreamIdentifier();
            threadsafeDispatcher_->Dispatch(
                [keyLookup, headId, ssrc] { keyLookup->AddSsrc(rtp::parsing::RtpSsrc(ssrc), headId); },
                "Add rtp statistics");
            AddMethodToCallOnRtcpDestinationInitialization(head->GetInitializationFuture(), localMedia);
            localMedia->AddDisposableRegistration(Keep(head));
        }
    }
    *entry = SdpMediaAndSocketToSubscriptionMap{localMedia, sent};
    // The output is written only when there is something to give, so the caller's null stays null.
    // The entry above is filled in either case, possibly with a null subscription; its
    // subscriptions are read only in socket-ending connections.
    if (sent != nullptr) {
        *pipelineSubscription = sent;
    }
    return true;
}

// ---- the receive side -----------------------------------------------------------------------------

bool WebrtcMediaStreamBuilder::TrySetupStreamsFromRemoteSdp(const LocalSdpReturnType& local, const OriginList& origins,
                                                            DisposableListHolder* disposables) const {
    // Both callbacks are required in either mode. Checking them here lets the stream-ending path
    // call the RTP callback without testing it again.
    TAVRIN_CHECK_FORMAT(static_cast<bool>(readyToReceiveRtpPacketsCallback_),
                        "Need to call WithReadyToReceiveRtpPacketsCallback first");
    TAVRIN_CHECK_FORMAT(static_cast<bool>(readyToReceiveRtcpPacketsCallback_),
                        "Need to call WithReadyToReceiveRtcpPacketsCallback first");
    // One mode applies to all sections, as EveryLocalSectionEndsInSocket decides for the
    // connection. A mixed description takes the stream-ending path here, although its
    // socket-ending sections were set up singly on the send side.
    if (EveryLocalSectionEndsInSocket()) {
        return TryCreateSocketEndingStreamFromRemoteSdp(local, origins, disposables);
    }
    return TryCreateStreamEndingStreamFromRemoteSdp(local, origins, disposables);
}

// The origins are the sending tracks of the description the connection's media stream was made from
// (the stream factory gives its "sendonly" sections their origins first, then the "sendrecv" ones):
// origin k belongs with the k-th of those sections and with the section of the other description at
// its position. Pairing goes by section, so receive-only sections of either side never shift it.
bool WebrtcMediaStreamBuilder::TryGetMedias(const OriginList& origins, MediaList* localMedias,
                                            MediaList* remoteMedias) const {
    localMedias->clear();
    remoteMedias->clear();
    const auto source = OriginSourceSdp();
    // Compares pointers, not contents: OriginSourceSdp returns one of the two descriptions itself.
    // The answer decides which side the sending sections belong to and in which description their
    // counterparts are looked up.
    const bool sourceIsRemote = source == remoteSdp_->sdp;
    MediaList sending;
    // Two passes reproduce the stream factory's order. With section 0 as kSendRecv audio and
    // section 1 as kSendOnly video, the list becomes section 1, section 0, so origin 0 belongs to
    // the video. A single pass in section order would pair each origin with the wrong medium.
    for (const auto type : {sdp::SdpAttributeValueType::kSendOnly, sdp::SdpAttributeValueType::kSendRecv}) {
        for (const auto& media : source->GetSdpMedias()) {
            if (Has(media, type) && !Has(media, sdp::SdpAttributeValueType::kInactive)) {
                sending.push_back(media);
            }
        }
    }
    // Equal sizes are what permits the callers to index both output lists with an origin's index.
    // Any difference means that the factory and this method judged the sections differently.
    if (sending.size() != origins.size()) {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "The number of tracks in the media stream need to be equal to the number of Medias. Found [%zu] "
                      "remote stream origins and [%zu] sending SDP medias",
                      origins.size(), sending.size());
        TAVRIN_DEBUG_ASSERT(false, text);
        return false;
    }
    for (const auto& media : sending) {
        const auto other = SectionAtIndexOf(sourceIsRemote ? localSdp_->sdp : remoteSdp_->sdp, media);
        if (other == nullptr || !SameMediaType(other, media)) {
            TAVRIN_DEBUG_ASSERT(false, "No media section of media type [" << MediaTypeText(media) << "] at index ["
                                                                          << media->GetIndexInParentSdp() << "]");
            return false;
        }
        // Puts each pair the right way round, so that localMedias holds sections of the local
        // description and remoteMedias those of the remote one, whichever of them was the source.
        // Entry k of both lists belongs to origin k.
        localMedias->push_back(sourceIsRemote ? other : media);
        remoteMedias->push_back(sourceIsRemote ? media : other);
    }
    return true;
}

// Chooses the description whose sending sections become the origins. With sockets it is the remote
// one, since the peer's tracks are what arrives. With stream endings it is the local one if the
// remote side asks to receive in any place, and the remote one otherwise: a remote kRecvOnly
// section selects the local SDP, a purely kSendOnly remote description selects itself.
std::shared_ptr<sdp::Sdp> WebrtcMediaStreamBuilder::OriginSourceSdp() const {
    const auto remoteSdp = remoteSdp_->sdp;
    if (EveryLocalSectionEndsInSocket()) {
        return remoteSdp;
    }
    bool remoteAsksToReceive = remoteSdp->ContainsAttributeLines(sdp::SdpAttributeValueType::kRecvOnly) ||
                               remoteSdp->ContainsAttributeLines(sdp::SdpAttributeValueType::kSendRecv);
    // Direction lines are looked for on the description as a whole first and then on each section;
    // one hit in either place is enough.
    for (const auto& media : remoteSdp->GetSdpMedias()) {
        remoteAsksToReceive = remoteAsksToReceive || Receives(media);
    }
    return remoteAsksToReceive ? localSdp_->sdp : remoteSdp;
}

bool WebrtcMediaStreamBuilder::TryCreateSocketEndingStreamFromRemoteSdp(const LocalSdpReturnType& local,
                                                                        const OriginList& origins,
                                                                        DisposableListHolder* disposables) const {
    // Takes the caller's list over for the duration of the set-up. On success it is moved back
    // with the additions; on failure the caller is left with a null pointer, and everything in the
    // list has been disposed, including what TryBuildMediaStream had put there before.
    DisposableListHolder list = std::move(*disposables);
    if (list == nullptr) {
        list = std::make_unique<disposable::DisposableList>();
    }
    const auto fail = [&list]() {
        list->Dispose();
        list.reset();
        return false;
    };
    MediaList localMedias;
    MediaList remoteMedias;
    if (!TryGetMedias(origins, &localMedias, &remoteMedias)) {
        return fail();
    }
    const auto transport = GetTransport();
    // The transport learns the statistics lookup and the converter collection before any stream or
    // RTCP subscription is added to it below. Entries that tasks add to them later are seen as
    // well, because the pointers are shared.
    transport->InitializeRtcp(keyLookup_, ntpTimeStampConverters_, remoteSdp_->sdp);
    try {
        if (!origins.empty()) {
            MediaList originMedias;
            for (const auto& origin : origins) {
                originMedias.push_back(FirstMedia(origin));
            }
            // Receives one section per origin, in origin order, before the streams themselves are
            // added in the loop below.
            transport->SetDtlsContextRetriever(originMedias);
            for (std::size_t i = 0; i < origins.size(); ++i) {
                if (!TrySetupLocalStreamsFromRemoteSdpAndSockets(localMedias[i], keyLookup_, origins[i],
                                                                 remoteMedias[i], list.get())) {
                    return fail();
                }
            }
            // A second loop on purpose: the first-valid-packet handlers are created only after
            // every origin has its streams. If the set-up of any origin fails in the first loop,
            // no such handler has been registered yet.
            for (std::size_t i = 0; i < origins.size(); ++i) {
                list->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(
                    WebrtcMediaStreamBuilderFirstValidPacketHandler::
                        CreateWebrtcMediaStreamBuilderFirstValidPacketHandler(
                            origins[i], localMedias[i], remoteMedias[i], keyLookup_,
                            local.ntpTimeStampConverterCollection, stunUsernameRegistry_,
                            firstValidPacketFactory_->sdpBuilderFactory, firstValidPacketFactory_->sdpAdjuster,
                            firstValidPacketFactory_->disposableFactory, transport->GetFirstValidPacketNotifier())));
            }
        }
        // Needs both a local stream and entries from the send side. A connection that only
        // receives skips this and still succeeds.
        if (!localMediaStreams_.empty() && !local.sdpMediaAndSocketToSubscriptionMaps.empty() &&
            !TrySetupSocketEndingSend(local, remoteMedias, list.get())) {
            return fail();
        }
    } catch (...) {
        // An exception gets the same clean-up as a false return and then goes on to the caller.
        // Otherwise the registrations would be left to the destruction of the list and not be
        // disposed explicitly.
        fail();
        throw;
    }
    *disposables = std::move(list);
    return true;
}

// Connects incoming RTCP to each subscription the send side created, so that the peer's feedback
// reaches the stream it is about. Disposables go into the given list as they are made; after a
// false return the caller disposes that list, which also undoes the entries completed before the
// failing one.
bool WebrtcMediaStreamBuilder::TrySetupSocketEndingSend(const LocalSdpReturnType& local,
                                                        const MediaList& /*activeRemoteMedias*/,
                                                        disposable::DisposableList* list) const {
    const auto transport = GetTransport();
    for (const auto& entry : local.sdpMediaAndSocketToSubscriptionMaps) {
        // The remote section at the entry's position: sections pair by index, not by count.
        const auto remoteMedia = SectionAtIndexOf(remoteSdp_->sdp, entry.sdpMedia);
        if (remoteMedia == nullptr) {
            TAVRIN_DEBUG_ASSERT(false,
                                "No remote media section at index [" << entry.sdpMedia->GetIndexInParentSdp() << "]");
            return false;
        }
        if (!SameMediaType(entry.sdpMedia, remoteMedia)) {
            TAVRIN_DEBUG_ASSERT(false, "Local track media type [" << MediaTypeText(entry.sdpMedia)
                                                                  << "] should equal remote sdp media type ["
                                                                  << MediaTypeText(remoteMedia) << "]");
            return false;
        }
        // Reads all SSRCs of the subscription's section, not just the first, because one stream
        // may use several and feedback can refer to each.
        const auto ssrcs = sdp::SdpAccessHelper::GetSsrcs(FirstMedia(entry.subscription));
        if (ssrcs.empty()) {
            TAVRIN_DEBUG_ASSERT(false, "We must be able to get an SSRC for this to work");
            return false;
        }
        std::vector<rtp::parsing::RtpSsrc> rtpSsrcs;
        for (const auto ssrc : ssrcs) {
            rtpSsrcs.emplace_back(ssrc);
        }
        // Presents the subscription as an RTCP source. One adapter is registered for all SSRCs of
        // the entry.
        const std::shared_ptr<rtcp::IRtcpSourceSubscription> adapter =
            std::make_shared<StreamSubscriptionToRtcpSourceSubscriptionAdapter>(entry.subscription);
        std::shared_ptr<disposable::IDisposable> registration;
        // The transport is changed on the dispatcher, and the registration is needed here, so the
        // lambda hands it back. It travels as a shared_ptr, which unlike the transport's
        // unique_ptr can be copied on the way.
        const bool dispatched =
            threading::DispatcherUtilities::TryDispatchReturningLambda<std::shared_ptr<disposable::IDisposable>>(
                dispatcherFactory_, threadsafeDispatcher_, &registration,
                [transport, rtpSsrcs, adapter, remoteMedia, ssrcs]() -> std::shared_ptr<disposable::IDisposable> {
                    std::unique_ptr<disposable::IDisposable> result;
                    if (!transport->TryAddRtcpSubscription(rtpSsrcs, adapter, remoteMedia, &result)) {
                        std::ostringstream text;
                        for (std::size_t i = 0; i < ssrcs.size(); ++i) {
                            text << (i == 0 ? "" : ", ") << ssrcs[i];
                        }
                        TAVRIN_DEBUG_ASSERT(
                            false, "Unable to add stream subscription adapter for SSRCs [" << text.str() << "]");
                        return nullptr;
                    }
                    return std::shared_ptr<disposable::IDisposable>(std::move(result));
                });
        // Two different failures end alike: the task may not have run, or it ran and the transport
        // refused the subscription, which gives null.
        if (!dispatched || registration == nullptr) {
            return false;
        }
        // OwnedRegistration makes the list's entry the one that ends the registration, and the
        // thread-safe wrapper is given the dispatcher on which the registration was made.
        list->AddDisposable(threadSafeDisposableFactory_->CreateThreadSafeDisposable(
            std::make_unique<OwnedRegistration>(registration), threadsafeDispatcher_));
        const auto converters = local.ntpTimeStampConverterCollection;
        // Each SSRC gets a converter, if it has none yet, and a statistics entry under the pair of
        // subscription id and SSRC. A subscription with two SSRCs thus adds three disposables to
        // the list: one registration and two statistics entries.
        for (const auto ssrc : ssrcs) {
            threadsafeDispatcher_->Dispatch(
                [converters, ssrc] { converters->AddNtpTimeStampConverterIfNeeded(rtp::parsing::RtpSsrc(ssrc)); },
                "add ntp time stamp converter");
            list->AddDisposable(subscriptionRtcpStatisticsManager_->CreateIfNotExist(
                rtp::StatisticsType::Incoming,
                rtp::RtpSubscriptionStatisticsLookupKey{entry.subscription->GetStreamSubscriptionId(),
                                                        rtp::parsing::RtpSsrc(ssrc)}));
        }
    }
    return true;
}

// Sets up one remote track: decides whether the peer's address must be learnt from a packet,
// creates the RTCP head, and adds the RTP and RTCP streams to the transport. The origin and both
// sections have to be a matching triple from TryGetMedias.
bool WebrtcMediaStreamBuilder::TrySetupLocalStreamsFromRemoteSdpAndSockets(
    const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    disposable::DisposableList* list) const {
    AssertStreamSdpIteratorAndSdpMediaIteratorAreGood(origin->GetSdp(), remoteMedia);
    const auto transport = GetTransport();
    std::string username;
    const bool hasUsername = sdp::SdpAccessHelper::TryGetUsername(remoteMedia, &username);
    const auto rtpAdapter = streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(origin);
    // With neither a username for STUN nor a candidate, nothing in the description says where the
    // peer is, yet it is going to send. Its address can then be taken only from the first packet
    // that arrives.
    if (!hasUsername && Sends(remoteMedia) && !Has(remoteMedia, sdp::SdpAttributeValueType::kCandidate)) {
        const auto& profile = localMedia->GetMediaLineValue()->GetProtocol();
        std::ostringstream profileText;
        profileText << profile;
        const auto text = profileText.str();
        // Looks for a substring, so "RTP/SAVP" matches as well as "UDP/TLS/RTP/SAVPF", while
        // "RTP/AVP" does not.
        const bool secure = text.find("SAVP") != std::string::npos;
        // The active side of DTLS has to send the first handshake message, and here it would have
        // no address to send it to. Waiting for the peer would not help, as a passive peer waits
        // too, so the set-up fails at once.
        if (secure && transport->IsDtlsActive(localMedia, remoteMedia)) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Unable to setup media stream if there are no stun usernames, there is no remote "
                                "candidate, and we are active for DTLS");
            return false;
        }
        CreateStunConnectionOnFirstValidPacket(remoteMedia);
    }
    if (!hasUsername) {
        // Kept with the section: RTP from unchecked pairs is taken only while the section lives.
        remoteMedia->AddDisposableRegistration(transport->AcceptRtpWithoutStunConnection(remoteMedia));
    }
    const auto initialization =
        rtcpInitializationFactory_->CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
            localMedia, threadsafeDispatcher_, iceAgent_->GetSocketManager(), iceAgent_->GetStunConnectionCollection(),
            selectionStrategy_, iceAgent_->GetDtlsContextManager(), transport->GetFirstValidPacketNotifier(), logger_);
    const auto head = rtcpDestinationPipelineHeadFactory_->CreateRtcpPipelineHead(
        remoteMedia, localMedia, remoteMedia, initialization, origin, threadsafeDispatcher_, keyLookup,
        rtpTimeSeriesBuilderFactory_, timeSeriesBuilderFactory_, logger_);
    if (head != nullptr) {
        // The head is kept by the remote section, unlike the heads of the send side, which hang on
        // the local one. Its future still joins the common list, so the ready-to-send callback
        // waits for receiving tracks as well.
        remoteMedia->AddDisposableRegistration(Keep(head));
        AddMethodToCallOnRtcpDestinationInitialization(head->GetInitializationFuture(), localMedia);
    }
    const std::shared_ptr<rtcp::IRtcpSourceOrigin> rtcpAdapter =
        std::make_shared<StreamOriginToRtcpSourceOriginAdapter>(origin);
    const auto originMedia = FirstMedia(origin);
    using Registrations = std::vector<std::shared_ptr<disposable::IDisposable>>;
    Registrations registrations;
    const bool dispatched = threading::DispatcherUtilities::TryDispatchReturningLambda<Registrations>(
        dispatcherFactory_, threadsafeDispatcher_, &registrations,
        [transport, originMedia, localMedia, remoteMedia, rtpAdapter, rtcpAdapter]() -> Registrations {
            // Slot 0 holds the RTP registration and slot 1 the RTCP one. If the RTCP origin is
            // refused, slot 1 stays null and the RTP registration is still handed back. Both are
            // made in one task, so no other task on that dispatcher comes between them.
            Registrations result(2);
            result[0] = transport->AddRtpStream(originMedia, localMedia, remoteMedia, rtpAdapter);
            std::unique_ptr<disposable::IDisposable> rtcp;
            if (!transport->TryAddRtcpOrigin(rtcpAdapter, remoteMedia, &rtcp)) {
                TAVRIN_DEBUG_ASSERT(false, "Unable to add stream origin adapter for stream origin ["
                                               << rtcpAdapter->GetIdentifier().GetValue() << "]");
            }
            result[1] = std::move(rtcp);
            return result;
        });
    // Tests whether the task ran, not what it returned. A null registration does not end the
    // set-up; it is passed on below as an empty disposable.
    if (!dispatched) {
        return false;
    }
    // The list takes the registrations over: a clone would not do, as the handler's registrations end
    // when any of their holders lets go.
    for (auto& registration : registrations) {
        list->AddDisposable(threadSafeDisposableFactory_->CreateThreadSafeDisposable(
            registration != nullptr ? std::make_unique<OwnedRegistration>(std::move(registration)) : nullptr,
            threadsafeDispatcher_));
    }
    return true;
}

void WebrtcMediaStreamBuilder::CreateStunConnectionOnFirstValidPacket(
    const std::shared_ptr<sdp::SdpMedia>& remoteMedia) const {
    const auto transport = GetTransport();
    const auto registry = remoteCandidateRegistry_;
    const auto managers = managersBySocketId_;
    // The section owns the registration, and the registration owns this lambda. A strong reference
    // back to the section would close that circle, and none of the three would ever be freed.
    const std::weak_ptr<sdp::SdpMedia> weakRemote = remoteMedia;
    const uint64_t sectionIndex = remoteMedia->GetIndexInParentSdp();
    // The peer is learnt once, and only from a packet that matched this section and authenticated.
    const auto learnt = std::make_shared<std::atomic<bool>>(false);
    remoteMedia->AddDisposableRegistration(transport->GetFirstValidPacketNotifier()->RegisterFirstValidPacket(
        [registry, managers, weakRemote, sectionIndex, learnt](
            const rtp::StreamIdentifier&, const rtp::RtpMessageHandlerSourceKey&,
            const std::shared_ptr<network::ISocketReaderWriter>& socket,
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair, const size_t& mediaIndex,
            const std::shared_ptr<pipeline::Payload>&) {
            const auto remote = weakRemote.lock();
            if (remote == nullptr) {
                return false;
            }
            // The order of the tests matters. The exchange comes last, so a packet for another
            // section or one without an address pair does not use up the single chance: for
            // section 1, a packet with mediaIndex 0 returns here and learnt stays false. The
            // exchange also lets just one of several simultaneous packets through.
            if (mediaIndex != sectionIndex || addressPair == nullptr || learnt->exchange(true)) {
                return true;
            }
            // Both credentials are marked disabled because this path exists only for sections
            // without a username; there is nothing to check the peer's STUN messages against.
            sdp::IceCredentials credentials;
            credentials.disabled = true;
            sdp::IceCredentials candidateCredentials = credentials;
            // The candidate is the address the packet came from. It is listed for RTP and RTCP
            // together, so both components go to that one endpoint.
            const sdp::ConnectionInformation candidate(
                std::move(candidateCredentials), addressPair->GetRemoteEndpoint(), 2130379007u,
                sdp::SdpCandidateAttributeCandidateType::kUnknown,
                {sdp::SdpCandidateAttributeComponentIdType::kRtp, sdp::SdpCandidateAttributeComponentIdType::kRtcp});
            std::unique_ptr<disposable::IDisposable> registration;
            registry->TryRegisterRemoteCandidate(credentials, candidate, socket, managers, &registration);
            // The registration may be missing, and then nothing is kept. The learnt flag stays set
            // in that case too, so later packets do not repeat the attempt. When there is one, it
            // ends with the remote section.
            if (registration != nullptr) {
                remote->AddDisposableRegistration(std::move(registration));
            }
            return true;
        }));
}

// The receive side for connections joined to other streams. It needs no transport: the origins are
// tied to SSRCs, lookups and RTCP heads, and readiness is reported straight away. On failure
// *disposables is left as it was, in contrast to the socket-ending variant, which takes it away.
bool WebrtcMediaStreamBuilder::TryCreateStreamEndingStreamFromRemoteSdp(const LocalSdpReturnType& local,
                                                                        const OriginList& origins,
                                                                        DisposableListHolder* disposables) const {
    auto list = std::make_unique<disposable::DisposableList>();
    MediaList localMedias;
    MediaList remoteMedias;
    if (!TryGetMedias(origins, &localMedias, &remoteMedias)) {
        return false;
    }
    const auto keyLookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    for (std::size_t i = 0; i < origins.size(); ++i) {
        const auto& origin = origins[i];
        const auto& localMedia = localMedias[i];
        const auto& remoteMedia = remoteMedias[i];
        // The SSRC belongs to whichever side sends. If the local section is kRecvOnly or
        // kSendRecv, the remote section names it; if it is kSendOnly, the local section does.
        const auto ssrcMedia = Receives(localMedia) ? remoteMedia : localMedia;
        sdp::SdpMediaSsrc ssrc = 0;
        if (!sdp::SdpAccessHelper::TryGetSsrc(ssrcMedia, &ssrc)) {
            TAVRIN_DEBUG_ASSERT(false, "We must be able to get an SSRC for this to work");
            list->Dispose();
            return false;
        }
        const auto converters = local.ntpTimeStampConverterCollection;
        // Without a local stream, TrySetupStreamsFromLocalSdp returned early and made no RTCP
        // heads, so they are made here from a subscription to the origin. With a local stream,
        // TryCreateStreamEndingStream has taken care of the sending sections already.
        if (localMediaStreams_.empty()) {
            const auto subscription =
                origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
            const std::shared_ptr<rtcp::IRtcpSourceSubscription> adapter =
                std::make_shared<StreamSubscriptionToRtcpSourceSubscriptionAdapter>(subscription);
            // Queued before the head is created, so the converter for this SSRC is requested ahead
            // of tasks that the head's creation may queue on the same dispatcher.
            threadsafeDispatcher_->Dispatch(
                [converters, ssrc] { converters->AddNtpTimeStampConverterIfNeeded(rtp::parsing::RtpSsrc(ssrc)); },
                "Add time stamps");
            const auto initialization =
                rtcpInitializationFactory_->CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
                    ssrc, ssrcMedia->GetIndexInParentSdp(), adapter, converters, threadsafeDispatcher_, logger_);
            const auto head = rtcpDestinationPipelineHeadFactory_->CreateRtcpPipelineHead(
                ssrcMedia, localMedia, remoteMedia, initialization, origin, threadsafeDispatcher_, keyLookup,
                rtpTimeSeriesBuilderFactory_, timeSeriesBuilderFactory_, logger_);
            if (head != nullptr) {
                // The remote section keeps the head, even where the SSRC came from the local one.
                // The future joins the list that CallOnRtcpDestinationInitialization aggregates
                // after this method returns.
                remoteMedia->AddDisposableRegistration(Keep(head));
                AddMethodToCallOnRtcpDestinationInitialization(head->GetInitializationFuture(), localMedia);
            }
        }
        std::string username;
        if (sdp::SdpAccessHelper::TryGetUsername(ssrcMedia, &username)) {
            stunUsernameRegistry_->RegisterSsrcAndUsername(ssrc, username);
        }
        // Called directly on the building thread, once per origin, since there is no handshake to
        // wait for. With two origins the application hears it twice, and both calls happen before
        // TryBuildMediaStream returns, so the callback must not expect the finished media stream.
        readyToReceiveRtpPacketsCallback_();
        const auto streamId = origin->GetStreamId();
        // The lookup ties the SSRC to the origin's stream id. Asking for the converter again is
        // harmless when the branch above has done so, because it is added only if needed; with a
        // local stream present this is the request made for the origin's SSRC.
        threadsafeDispatcher_->Dispatch(
            [keyLookup, streamId, ssrc, converters] {
                keyLookup->AddSsrc(rtp::parsing::RtpSsrc(ssrc), streamId);
                converters->AddNtpTimeStampConverterIfNeeded(rtp::parsing::RtpSsrc(ssrc));
            },
            "Add ssrcs to rtp statistics and timeStamp converters");
    }
    // The caller's earlier list is disposed and replaced, so nothing that was put into it before
    // this method stays registered. The new list starts out empty: what this method creates is
    // held by the sections, not by the list.
    if (*disposables != nullptr) {
        (*disposables)->Dispose();
    }
    *disposables = std::move(list);
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
