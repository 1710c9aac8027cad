/*
 * Builds the media of one connection in stages. The chained With and Add calls store the inputs,
 * InitializeFromSockets prepares the sockets, and TryBuildMediaStream produces the stream; the
 * last two take no inputs of their own, so whatever they use must be stored first. Inside the
 * build, the local description is handled before the remote one, because the remote pass takes the
 * local pass's LocalSdpReturnType as an argument. The build methods are const, so what they share
 * or change lies behind pointers: the key lookup, the time stamp converters, the RTCP futures and
 * the two state objects.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Sdp/IConnectionCandidateParser.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/IDestinationPipelineHeadFactory.h"
#include "Webrtc/ILocalCandidateRegistry.h"
#include "Webrtc/ILocalSdpRegistry.h"
#include "Webrtc/IMediaStreamBuilder.h"
#include "Webrtc/IMediaStreamBuilderTransport.h"
#include "Webrtc/IRemoteCandidateRegistry.h"
#include "Webrtc/IRemoteSdpRegistry.h"
#include "Webrtc/IRtcpDestinationPipelineHeadFactory.h"
#include "Webrtc/IRtcpDestinationPipelineHeadInitializationFactory.h"
#include "Webrtc/IRtpStreamDestinationPipelineFactory.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"
#include "Webrtc/WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {

// Turns an ordinary connection's negotiated descriptions into its media: the send and receive side of
// every media section, their RTCP heads, the readiness signals and the registration of both
// descriptions. Configured and built on the connection's thread.
class WebrtcMediaStreamBuilder : public IMediaStreamBuilder,
                                 public std::enable_shared_from_this<WebrtcMediaStreamBuilder> {
public:
    using ActiveStunConnectionSelectionStrategyFactory =
        generic::IFactory<protocol::stun::ActiveStunConnectionSelectionStrategy,
                          meta::TypeList<const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
                                         const std::shared_ptr<logging::Logger>&>>;
    using SubscriptionRtcpStatisticsManager =
        protocol::rtcp::RtcpStatisticsManager<protocol::rtp::RtpSubscriptionStatisticsLookupKey,
                                              protocol::rtp::RtpSubscriptionStatisticsLookupKeyHash>;

    // One local media section that was set up for sending and the subscription it sends from.
    struct SdpMediaAndSocketToSubscriptionMap {
        std::shared_ptr<protocol::sdp::SdpMedia> sdpMedia;
        // Shared ownership, so the subscription lives at least as long as this entry, through the
        // remote pass that receives it.
        std::shared_ptr<IStreamSubscription> subscription;
    };

    // Outcome of TrySetupStreamsFromLocalSdp. The remote pass takes it by const reference and so
    // can read the entries but not add to them.
    struct LocalSdpReturnType {
        std::vector<SdpMediaAndSocketToSubscriptionMap> sdpMediaAndSocketToSubscriptionMaps;
        std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection> ntpTimeStampConverterCollection;
        // Two levels of empty: the optional may hold nothing, and a held pointer could itself be
        // null. Test the optional before reading the pointer.
        boost::optional<std::shared_ptr<IMediaStream>> localMediaStream;
    };

    // Takes the collaborators that do not depend on one negotiation; descriptions, sockets and
    // callbacks arrive later through the setters. The first thirteen parameters point to const
    // objects, the last six (statistics, stream manager and registries) to objects that building
    // may change. The fields keep the order of the parameters.
    WebrtcMediaStreamBuilder(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const IDestinationPipelineHeadFactory>& destinationPipelineHeadFactory,
        const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory>& rtcpDestinationPipelineHeadFactory,
        const std::shared_ptr<const MediaStreamFactory>& mediaStreamFactory,
        const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser>& connectionCandidateParser,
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
        const std::shared_ptr<IRemoteCandidateRegistry>& remoteCandidateRegistry);

    // The setters return the interface type, so a chain can go on only with methods of
    // IMediaStreamBuilder; AssertStreamSdpIteratorAndSdpMediaIteratorAreGood, for one, needs the
    // concrete type.
    IMediaStreamBuilder& WithLocalSdp(const std::shared_ptr<RtcSessionDescription>& localSdp) override;
    IMediaStreamBuilder& WithRemoteSdp(const std::shared_ptr<RtcSessionDescription>& remoteSdp) override;
    IMediaStreamBuilder& WithSdpMediaAndSocketsCollection(
        const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection) override;
    IMediaStreamBuilder& WithSharedSocketProxy(const std::shared_ptr<SharedSocketProxy>& proxy) override;
    IMediaStreamBuilder& WithTimerFactory(const std::shared_ptr<network::ITimerFactory>& timerFactory) override;
    IMediaStreamBuilder& WithThreadSafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) override;
    IMediaStreamBuilder& WithRtpTimeSeriesBuilderFactory(
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& factory) override;
    IMediaStreamBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) override;
    IMediaStreamBuilder& WithStunUsernameRegistry(const std::shared_ptr<StunUsernameRegistry>& registry) override;
    IMediaStreamBuilder& WithRtpPipelineInitializedCallback(const std::function<void()>& callback) override;
    IMediaStreamBuilder& WithReadyToReceiveRtpPacketsCallback(const std::function<void()>& callback) override;
    IMediaStreamBuilder& WithReadyToSendRtcpPacketsCallback(const std::function<void()>& callback) override;
    // The only one of the four callbacks with an argument: readiness to receive RTCP is reported
    // for a particular socket, the other three signals carry no detail.
    IMediaStreamBuilder& WithReadyToReceiveRtcpPacketsCallback(
        const std::function<void(const network::SocketId&)>& callback) override;
    IMediaStreamBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) override;
    IMediaStreamBuilder& WithIpAddressFilter(const std::shared_ptr<const network::IIpAddressFilter>& filter) override;
    // Add instead of With because the builder keeps a vector of local streams, so several can be
    // given, one per call.
    IMediaStreamBuilder& AddLocalMediaStream(const std::shared_ptr<IMediaStream>& stream) override;
    IMediaStreamBuilder& WithPeerConnectionId(const std::uint64_t& peerConnectionId) override;
    IMediaStreamBuilder& WithWebrtcManagersBySocketId(
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId) override;
    // The method name has to match the interface letter for letter: with override, renaming it
    // here alone does not compile.
    IMediaStreamBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>& streams) override;
    IMediaStreamBuilder& WithFinalPayloadFilters(const PayloadFilterList& filters) override;

    // Not const, unlike TryBuildMediaStream, so plain fields such as initialized_, logger_,
    // selectionStrategy_ and readyToSendTrigger_ can be assigned here but not during the build.
    bool InitializeFromSockets() override;
    // Everything but success comes back through the four out-pointers. The disposables arrive in a
    // unique_ptr, which makes the caller their sole owner; localMediaStream is an optional and may
    // be empty even when mediaStream is set.
    bool TryBuildMediaStream(std::shared_ptr<IMediaStream>* mediaStream,
                             boost::optional<std::shared_ptr<IMediaStream>>* localMediaStream,
                             std::unique_ptr<disposable::DisposableList>* disposables,
                             std::string* errorMessage) const override;

    // The stream's description holds exactly one media section, of the section's media type.
    bool AssertStreamSdpIteratorAndSdpMediaIteratorAreGood(
        const std::shared_ptr<protocol::sdp::Sdp>& streamSdp,
        const std::shared_ptr<protocol::sdp::SdpMedia>& sdpMedia) const;

private:
    // Progress of the socket set-up. kPending is a state of its own so that a set-up still running
    // is not mistaken for one that failed or never began.
    enum class SocketSetupState { kNotStarted, kPending, kSucceeded, kFailed };
    // Only declared in this header. A std::shared_ptr can hold an incomplete type because its
    // deleter is fixed where the object is created, so changing the struct's layout does not
    // affect files that include this header.
    struct ReadyToSendState;
    using DisposableListHolder = std::unique_ptr<disposable::DisposableList>;
    using OriginList = std::vector<std::shared_ptr<IStreamOrigin>>;
    using MediaList = std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>;

    std::shared_ptr<IMediaStreamBuilderTransport> GetTransport() const;
    bool EveryLocalSectionEndsInSocket() const;
    // The description whose sending sections give the connection's media stream its origins.
    std::shared_ptr<protocol::sdp::Sdp> OriginSourceSdp() const;
    // Each set-up step with the dispatcher it runs on, fixed when the steps are made.
    using SocketTasks = std::vector<std::pair<std::shared_ptr<threading::IDispatcher>, std::function<bool()>>>;
    // Index is the position in tasks at which to go on: with three steps, 0 to 2 name a step and 3
    // is the end of the list. The list is const and shared, so work queued on a dispatcher can
    // keep it alive by holding the pointer after the caller has returned.
    void RunSocketTasks(std::size_t index, const std::shared_ptr<const SocketTasks>& tasks) const;

    // A plain DisposableList pointer, here and below, lends a list that already exists: the method
    // may add to it but does not own it. Methods taking a DisposableListHolder pointer can also
    // create or replace the list.
    bool TrySetupRtpMessageHandlerCallbacks(disposable::DisposableList* disposables) const;
    // Goes first: its result feeds TrySetupStreamsFromRemoteSdp.
    bool TrySetupStreamsFromLocalSdp(const OriginList& streamEndingOrigins, LocalSdpReturnType* result) const;
    // Handles one section that ends in a socket. Since entries is the whole vector, a call can add
    // any number of entries, while pipelineSubscription returns a single subscription. The ssrc is
    // the 32-bit RTP synchronization source.
    bool TrySetupSocketEndingLocalSection(const std::shared_ptr<IStreamSubscription>& subscription,
                                          const std::shared_ptr<IStreamOrigin>& streamOrigin,
                                          const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                                          const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia, uint32_t ssrc,
                                          std::size_t matchedTrackCount,
                                          const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
                                          std::vector<SdpMediaAndSocketToSubscriptionMap>* entries,
                                          std::shared_ptr<IStreamSubscription>* pipelineSubscription) const;
    // Counterpart of TrySetupSocketEndingLocalSection for a section whose media goes to another
    // stream in place of a socket. It fills exactly one entry, and it also needs the converters,
    // which the socket variant does not take as an argument.
    bool TryCreateStreamEndingStream(uint32_t ssrc, const std::shared_ptr<IStreamOrigin>& streamEndingOrigin,
                                     const std::shared_ptr<IStreamSubscription>& subscription,
                                     const std::shared_ptr<IStreamOrigin>& trackOrigin,
                                     const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>& converters,
                                     const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                                     const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                     const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
                                     SdpMediaAndSocketToSubscriptionMap* entry,
                                     std::shared_ptr<IStreamSubscription>* pipelineSubscription) const;
    // Reads the local pass's result and hands its disposables back through the holder, whose owner
    // is the caller.
    bool TrySetupStreamsFromRemoteSdp(const LocalSdpReturnType& local, const OriginList& origins,
                                      DisposableListHolder* disposables) const;
    // Both outputs have the same type, so the compiler cannot catch swapped arguments: local
    // sections come first, remote ones second.
    bool TryGetMedias(const OriginList& origins, MediaList* localMedias, MediaList* remoteMedias) const;
    // Has the same parameters as TryCreateStreamEndingStreamFromRemoteSdp, so the caller can pick
    // either with the same arguments; this one is for media that ends in sockets.
    bool TryCreateSocketEndingStreamFromRemoteSdp(const LocalSdpReturnType& local, const OriginList& origins,
                                                  DisposableListHolder* disposables) const;
    // Works from the entries of the local pass, so sections that pass left out are not known here
    // by their subscription.
    bool TrySetupSocketEndingSend(const LocalSdpReturnType& local, const MediaList& activeRemoteMedias,
                                  disposable::DisposableList* list) const;
    bool TryCreateStreamEndingStreamFromRemoteSdp(const LocalSdpReturnType& local, const OriginList& origins,
                                                  DisposableListHolder* disposables) const;
    // Works on a single pair of local and remote sections with one origin, so it is called once
    // for each pair. Both sections have the same type: local comes before the key lookup, remote
    // after the origin.
    bool TrySetupLocalStreamsFromRemoteSdpAndSockets(
        const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
        disposable::DisposableList* list) const;
    // Returns nothing, so the calling pass cannot make its own result depend on it; the same holds
    // for SetupHandshakeStatusCallback.
    void CreateStunConnectionOnFirstValidPacket(const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) const;
    void SetupHandshakeStatusCallback(const std::shared_ptr<protocol::sdp::SdpMedia>& media) const;
    void AddMethodToCallOnRtcpDestinationInitialization(const std::shared_ptr<threading::IFuture<void>>& future,
                                                        const std::shared_ptr<protocol::sdp::SdpMedia>& media) const;
    void CallOnRtcpDestinationInitialization() const;
    // Any std::shared_ptr converts to std::shared_ptr<const void> and still destroys the object
    // with its original deleter, so one method serves every type. The returned disposable can join
    // a disposable list, which ties the object's lifetime to that list. Taking the pointer by
    // value lets the caller move its reference in.
    std::unique_ptr<disposable::IDisposable> Keep(std::shared_ptr<const void> object) const;

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposableFactory_;
    const std::shared_ptr<const threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const IDestinationPipelineHeadFactory> destinationPipelineHeadFactory_;
    const std::shared_ptr<const IRtcpDestinationPipelineHeadFactory> rtcpDestinationPipelineHeadFactory_;
    const std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_;
    const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser> connectionCandidateParser_;
    const std::shared_ptr<const ActiveStunConnectionSelectionStrategyFactory> selectionStrategyFactory_;
    const std::shared_ptr<const IRtpStreamDestinationPipelineFactory> rtpStreamDestinationPipelineFactory_;
    const std::shared_ptr<const IRtcpDestinationPipelineHeadInitializationFactory> rtcpInitializationFactory_;
    const std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<const WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory> firstValidPacketFactory_;
    const std::shared_ptr<SubscriptionRtcpStatisticsManager> subscriptionRtcpStatisticsManager_;
    const std::shared_ptr<ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<IRemoteSdpRegistry> remoteSdpRegistry_;
    const std::shared_ptr<ILocalSdpRegistry> localSdpRegistry_;
    const std::shared_ptr<ILocalCandidateRegistry> localCandidateRegistry_;
    const std::shared_ptr<IRemoteCandidateRegistry> remoteCandidateRegistry_;

    // One lookup for the builder's whole life. The section methods of both the local and the
    // remote pass have a parameter for it, so sending and receiving sides can share the same keys.
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup> keyLookup_;
    const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection> ntpTimeStampConverters_;
    // No constructor parameter or setter supplies a logger directly, and the const build methods
    // cannot assign one, so it must be in place before the build starts.
    std::shared_ptr<logging::Logger> logger_;
    // Only the pointer is const, so const methods can still add futures to the vector, and a
    // continuation that holds the pointer keeps the vector alive without the builder.
    const std::shared_ptr<std::vector<std::shared_ptr<threading::IFuture<void>>>> rtcpDestinationFutures_;
    const std::shared_ptr<ReadyToSendState> readyToSendState_;
    // An empty std::function throws std::bad_function_call when called, so this must be assigned
    // before anything fires it.
    std::function<void()> readyToSendTrigger_;
    // A plain bool, so unlike socketSetupState_ it must stay on the connection's thread.
    bool initialized_ = false;
    // Atomic because set-up steps run on dispatchers of their own, and shared so that a step can
    // still record its outcome if the builder has gone.
    const std::shared_ptr<std::atomic<SocketSetupState>> socketSetupState_;

    // The pointers from here down start out null and the callbacks empty; each gets its value from
    // its setter, except selectionStrategy_.
    std::shared_ptr<RtcSessionDescription> localSdp_;
    std::shared_ptr<RtcSessionDescription> remoteSdp_;
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> sdpMediaAndSocketsCollection_;
    std::shared_ptr<SharedSocketProxy> sharedSocketProxy_;
    std::shared_ptr<network::ITimerFactory> timerFactory_;
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher_;
    std::shared_ptr<const RtpTimeSeriesBuilderFactory> rtpTimeSeriesBuilderFactory_;
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    std::shared_ptr<StunUsernameRegistry> stunUsernameRegistry_;
    // Calling any of these four callbacks before its setter has run throws std::bad_function_call.
    std::function<void()> rtpPipelineInitializedCallback_;
    std::function<void()> readyToReceiveRtpPacketsCallback_;
    std::function<void()> readyToSendRtcpPacketsCallback_;
    std::function<void(const network::SocketId&)> readyToReceiveRtcpPacketsCallback_;
    std::shared_ptr<IIceAgent> iceAgent_;
    // Has no setter: it is of the type selectionStrategyFactory_ makes, from a connection
    // collection and a logger, and the const build methods cannot assign it.
    std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy> selectionStrategy_;
    std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter_;
    // Grows by AddLocalMediaStream and keeps the order of the calls; empty when the connection
    // sends no local stream.
    std::vector<std::shared_ptr<IMediaStream>> localMediaStreams_;
    // Zero until WithPeerConnectionId is called, so a real id of 0 could not be told from an unset
    // one.
    std::uint64_t peerConnectionId_ = 0;
    // The record is read-only here, but its tables are not: managers added through it are seen by
    // every holder of the same record.
    std::shared_ptr<const WebrtcManagersBySocketId> managersBySocketId_;
    std::vector<std::shared_ptr<IStreamOrigin>> streamEndingStreams_;
    PayloadFilterList finalPayloadFilters_;
};

}  // namespace webrtc
}  // namespace tavrin
