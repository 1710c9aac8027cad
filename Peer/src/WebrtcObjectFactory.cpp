/*
 * Wires the WebRTC part of a peer out of the objects that the common, SDP, STUN, DTLS, RTP and
 * RTCP factories supply. The work runs in two phases with a gap between them.
 * PreRtcPeerConnectionFactoryInitialize makes the stream, description and pipeline head objects,
 * the caller may then swap the head factory and must supply a transcoder factory, and
 * RtcPeerConnectionFactoryInitialize builds the connection graph and the two request handlers on
 * top. Members carry the results of the first phase into the second. Much of the wiring depends on
 * handing one shared instance to several collaborators, so a second copy of a registry or manager
 * would split their state.
 */
#include "Peer/WebrtcObjectFactory.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/IEndpointFactory.h"
#include "Common/Network/IIpAddressFactory.h"
#include "Common/Network/ILocalAdapterAddressRetriever.h"
#include "Common/Network/IServerProvider.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/LocalAdapterAddressRetrieverFactory.h"
#include "Common/Network/PassThroughSocketReaderWriterFactory.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/Checks.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/DtlsObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/StunObjectFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"
#include "Protocol/Rtcp/IRtcpMessageGeneratorFactory.h"
#include "Protocol/Rtcp/IRtcpMessageToPipelinePayloadConverter.h"
#include "Protocol/Rtcp/ISenderReportResponderFactory.h"
#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Protocol/Rtcp/RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter.h"
#include "Protocol/Rtcp/RtcpReceiverReportStatisticsToTimeSeriesConverter.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtp/RtpForwardingPipelineFactory.h"
#include "Protocol/Rtp/RtpStatisticsToTimeSeriesConverter.h"
#include "Protocol/Rtp/StreamStartingMessageHandlersFactory.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpDefaultBuilder.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpMediaDefaultBuilder.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/StunServerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "Protocol/Stun/StunUsernameGenerator.h"
#include "Protocol/Stun/TurnClientFactory.h"
#include "Webrtc/CandidateRegistry.h"
#include "Webrtc/DestinationPipelineHeadFactory.h"
#include "Webrtc/EffectiveLocalStreamFactory.h"
#include "Webrtc/HostCandidateAddresses.h"
#include "Webrtc/IStreamTranscoderFactory.h"
#include "Webrtc/IceAgentFactory.h"
#include "Webrtc/IceServerRegistry.h"
#include "Webrtc/IceTurnServerRegistry.h"
#include "Webrtc/Master/ApplicationTrackDecodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackEncodingAdapterFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadDecoderFactory.h"
#include "Webrtc/Master/ApplicationTrackPayloadEncoderFactory.h"
#include "Webrtc/Master/MasterPeerConnectionFactory.h"
#include "Webrtc/Master/MasterPeerConnectionManager.h"
#include "Webrtc/Master/MasterSlaveSdpGenerator.h"
#include "Webrtc/Master/MasterToSlavePeerConnectionPacketRouterFactory.h"
#include "Webrtc/Master/RtcpMessageGeneratorFactoryAdapter.h"
#include "Webrtc/Master/RtcpMessageToPipelinePayloadConverterAdapter.h"
#include "Webrtc/Master/RtpForwardingPipelineFactoryAdapter.h"
#include "Webrtc/Master/SdpMasterSlaveVerifier.h"
#include "Webrtc/Master/SenderReportResponderFactoryAdapter.h"
#include "Webrtc/Master/StreamStartingMessageHandlerFactoriesAdapter.h"
#include "Webrtc/Master/WebrtcApplicationTrackMessageHandlerFactory.h"
#include "Webrtc/MediaStreamBuilderFactory.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/MessageHandlerManagersFactory.h"
#include "Webrtc/PeerConnectionRequestHandler.h"
#include "Webrtc/RtcPeerConnectionBuilderFactory.h"
#include "Webrtc/RtcPeerConnectionFactory.h"
#include "Webrtc/RtcPeerConnectionIdGenerator.h"
#include "Webrtc/RtcpDestinationPipelineHeadCreator.h"
#include "Webrtc/RtcpDestinationPipelineHeadFactory.h"
#include "Webrtc/RtcpHeadInitializationFactoryAdapter.h"
#include "Webrtc/RtpStreamDestinationFactoryAdapter.h"
#include "Webrtc/RtpStreamDestinationPipelineFactory.h"
#include "Webrtc/SdpRegistry.h"
#include "Webrtc/SdpRegistryDtlsAdapters.h"
#include "Webrtc/SdpToolName.h"
#include "Webrtc/SessionFactory.h"
#include "Webrtc/SessionManager.h"
#include "Webrtc/SessionRequestHandler.h"
#include "Webrtc/SharedSocketProxyFactory.h"
#include "Webrtc/SocketRegistryFactory.h"
#include "Webrtc/StatisticsRetriever.h"
#include "Webrtc/StatisticsUpdatingSocketDecoratorFactory.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamManager.h"
#include "Webrtc/StreamSubscriptionFactory.h"
#include "Webrtc/StunUsernameToSharedSocketDecoratorFactory.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"
#include "Webrtc/WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory.h"
#include "Webrtc/WebrtcSdpBuilder.h"
#include "Webrtc/WebrtcSocketDecoratorFactories.h"
#include "Webrtc/WebrtcStatisticsManager.h"
#include "Webrtc/WebrtcUdpSocketMessageHandlerFactory.h"

#include <cstdint>
#include <limits>
#include <random>
#include <utility>

namespace tavrin {
namespace peer {
namespace {

using WebrtcSdpBuilderFactory = generic::TrivialFactory<
    webrtc::WebrtcSdpBuilder, webrtc::WebrtcSdpBuilder,
    meta::TypeList<std::shared_ptr<const webrtc::SdpToolName>, std::shared_ptr<const protocol::sdp::SdpDefaults>,
                   std::shared_ptr<const SdpObjectFactory::SdpDefaultBuilderFactory>,
                   std::shared_ptr<const SdpObjectFactory::SdpMediaDefaultBuilderFactory>,
                   std::shared_ptr<const protocol::sdp::SdpBuilderFactory>,
                   std::shared_ptr<const protocol::sdp::SdpMediaBuilderFactory>,
                   std::shared_ptr<const protocol::stun::StunUsernameGenerator>,
                   std::shared_ptr<const random::AlphaNumericRandomStringGenerator>,
                   std::shared_ptr<const random::AlphaNumericRandomStringGenerator>,
                   std::shared_ptr<const protocol::sdp::SsrcGenerator>,
                   std::shared_ptr<const random::AlphaNumericRandomStringGenerator>,
                   std::shared_ptr<const disposable::DisposableFactory>,
                   std::vector<std::shared_ptr<network::IpAddress>>, bool, std::shared_ptr<logging::Logger>>,
    meta::TypeList<>>;

// The default limits of every sent stream's bit-rate control: no cap, 400 kbps to start, 300 kbps at least.
protocol::bitrate::BitRateControlsType DefaultBitRateControls() {
    // Callers receive the struct by value, so changing these figures affects head factories made
    // afterwards and not those that already took a copy.
    protocol::bitrate::BitRateControlsType controls;
    // The largest 64-bit value, 18446744073709551615, serves as the upper limit, so a comparison
    // against it does not bind in practice and no special "unlimited" flag is needed.
    controls.MaximumBitRateInBps = system::BitsPerSecond(std::numeric_limits<uint64_t>::max());
    // The exact figure is 399,999 bits per second, one below the rounded 400 kbps. Keep it between
    // the other two limits when changing it: 299,999 <= 399,999 <= the maximum.
    controls.InitialBitRateInBps = system::BitsPerSecond(399999);
    controls.MinimumBitRateInBps = system::BitsPerSecond(299999);
    // Expressed in whole percent, so four fifths is written 80 and not 0.8.
    controls.TargetBandwidthUtilizationPercentage = 80;
    return controls;
}

// Any 32-bit value, each equally likely; safe for concurrent draws.
std::function<uint32_t()> RandomUnsignedInteger() {
    // The lambda captures nothing. Copies of the returned function therefore share no state of
    // their own, and draws made on one thread continue that thread's single engine, whichever copy
    // is called.
    return [] {
        // One engine exists per thread, seeded from the system's random device at that thread's
        // first draw. Without thread_local, concurrent calls would modify the same engine state
        // and need a lock; without static lifetime, each draw would pay for a new seed.
        thread_local std::mt19937 engine{std::random_device{}()};
        // Both bounds are inclusive, so 0 and 4294967295 can come out as well and the receiver
        // must accept them. The distribution can be a temporary because the progress of the
        // sequence lives in the engine.
        return std::uniform_int_distribution<uint32_t>(0, std::numeric_limits<uint32_t>::max())(engine);
    };
}

// The socket table's DTLS managers are the DTLS layer's own.
class DtlsManagerTableFactory final : public webrtc::WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
public:
    // Takes shared ownership of the wrapped factory. The pointer is not checked here, and
    // CreateManager dereferences it, so it must not be null.
    explicit DtlsManagerTableFactory(std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory> factory)
        : factory_(std::move(factory)) {}

    // Adapts the DTLS layer's factory to the interface that the per-socket table expects. It is
    // const and keeps no record of the managers it hands out; tracking them per socket is left to
    // the caller.
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId& socketId, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>& media,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& contexts,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>& connections,
        const std::shared_ptr<network::ITimerFactory>& timers,
        const std::shared_ptr<logging::Logger>& logger) const override {
        // The arguments pass through unchanged and in the same order, and so does the result,
        // including whatever the wrapped factory does on failure.
        return factory_->CreateManager(socketId, media, contexts, connections, timers, logger);
    }

private:
    // Set once at construction. In this program's wiring it is the same instance that the SDP
    // registry receives, so both sides obtain DTLS managers from one factory.
    const std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory> factory_;
};

}  // namespace

// Stores shared references and builds nothing but the local address retriever. The sub-factories
// are dereferenced later without a check, so they must not be null, though their own fields need
// to be filled only by the time the initialize methods read them. ipAddress may be null, which
// selects the device's own addresses. ipAddressFactory is not kept by this object: it is used here
// to make the retriever, and through the parameter, so member declaration order does not matter
// for it.
WebrtcObjectFactory::WebrtcObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                                         const std::shared_ptr<PipelineObjectFactory>& pipelineObjectFactory,
                                         const std::shared_ptr<SdpObjectFactory>& sdpObjectFactory,
                                         const std::shared_ptr<StunObjectFactory>& stunObjectFactory,
                                         const std::shared_ptr<DtlsObjectFactory>& dtlsObjectFactory,
                                         const std::shared_ptr<RtpObjectFactory>& rtpObjectFactory,
                                         const std::shared_ptr<RtcpObjectFactory>& rtcpObjectFactory,
                                         const std::shared_ptr<network::IServerProvider>& serverProvider,
                                         const std::shared_ptr<network::IEndpointFactory>& endpointFactory,
                                         const std::shared_ptr<network::IIpAddressFactory>& ipAddressFactory,
                                         const std::shared_ptr<network::IpAddress>& ipAddress, bool forceTurn)
    : commonObjectFactory_(commonObjectFactory),
      pipelineObjectFactory_(pipelineObjectFactory),
      sdpObjectFactory_(sdpObjectFactory),
      stunObjectFactory_(stunObjectFactory),
      dtlsObjectFactory_(dtlsObjectFactory),
      rtpObjectFactory_(rtpObjectFactory),
      rtcpObjectFactory_(rtcpObjectFactory),
      serverProvider_(serverProvider),
      endpointFactory_(endpointFactory),
      ipAddress_(ipAddress),
      forceTurn_(forceTurn),
      localAdapterAddressRetriever_(
          network::LocalAdapterAddressRetrieverFactory(ipAddressFactory).CreateLocalAdapterAddressRetriever()) {}

// Drops this object's references. Objects it built live on for as long as a connection, handler or
// other owner still shares them.
WebrtcObjectFactory::~WebrtcObjectFactory() = default;

// First phase. It must run before RtcPeerConnectionFactoryInitialize, which hands on the stream
// manager, media stream factory, SDP builder factory and head factories made here. Running it
// again would replace these members, including a head factory set by the caller, while objects
// built earlier would keep the old ones.
void WebrtcObjectFactory::PreRtcPeerConnectionFactoryInitialize() {
    // Plain references suffice for the length of the call, since the members own the factories and
    // are not reassigned in it. What must outlive the call is passed on as a shared pointer.
    const CommonObjectFactory& common = *commonObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const auto& logger = common.logger_;

    sdpToolName_ = std::make_shared<webrtc::SdpToolName>(kSdpToolName);
    streamAdapterFactory_ = std::make_shared<webrtc::StreamAdapterFactory>();
    // The subscription factory and the stream factory both receive this one generator. Two
    // generators started at the same number could hand out the same id twice.
    streamIdGenerator_ = std::make_shared<webrtc::StreamIdGenerator>(1);
    // Has to exist before the two users below, the thread-dispatched stream factory and the plain
    // stream factory. The second phase also gives it to the factory for effective local streams.
    streamSubscriptionFactory_ = std::make_shared<webrtc::StreamSubscriptionFactory>(
        streamIdGenerator_, logger, common.eventHandlerFactory_, common.disposableFactory_);
    // Kept as a member because two places must see the same manager: the RTCP head factory created
    // below and the media stream builders of the second phase.
    threadDispatchedStreamManager_ =
        std::make_shared<webrtc::ThreadDispatchedStreamManager>(std::make_shared<webrtc::ThreadDispatchedStreamFactory>(
            streamSubscriptionFactory_, common.eventHandlerFactory_, common.disposableFactory_));
    streamFactory_ = std::make_shared<webrtc::StreamFactory>(
        streamIdGenerator_, streamSubscriptionFactory_, common.eventHandlerFactory_, common.disposableFactory_, logger);
    // The meeting point for streams. The media stream factory, the media stream builders and the
    // peer connection request handler all get this instance, so a stream registered through one
    // can be found through the others.
    streamManager_ = std::make_shared<webrtc::StreamManager>(streamFactory_, common.disposableFactory_);

    // One generator for user names, passwords, crypto keys and cnames: it draws from the TLS library.
    const std::shared_ptr<const random::AlphaNumericRandomStringGenerator> strings = sdp.GetCnameGenerator();
    // Without a configured address the descriptions name the device's own, as the ICE agent's host candidates do.
    const std::vector<std::shared_ptr<network::IpAddress>> localAddresses =
        ipAddress_ != nullptr
            ? std::vector<std::shared_ptr<network::IpAddress>>{ipAddress_}
            : webrtc::HostCandidateAddresses::Select(localAdapterAddressRetriever_->RetrieveAddresses());
    // Create() on this factory takes no arguments, so what is listed here is fixed for the
    // builders it makes. That includes the address list: a configured address gives a list of
    // exactly one entry even on a device with three adapters, and otherwise the adapters are read
    // once, at this point. The repeated string generator fills three separate parameters of the
    // same type, so the compiler would not notice a mix-up if they were ever given different
    // generators.
    sdpBuilderFactory_ = std::make_shared<WebrtcSdpBuilderFactory>(
        sdpToolName_, sdp.GetSdpDefaults(), sdp.GetSdpDefaultBuilderFactory(), sdp.GetSdpMediaDefaultBuilderFactory(),
        sdp.GetSdpBuilderFactory(), sdp.GetSdpMediaBuilderFactory(),
        std::make_shared<const protocol::stun::StunUsernameGenerator>(strings), strings, strings,
        sdp.GetSsrcGenerator(), strings, common.disposableFactory_, localAddresses, forceTurn_, logger);
    // Receives one finished SDP builder, made on the spot, whereas the connection and media stream
    // builder factories of the second phase receive the builder factory itself. This is why the
    // builder factory has to be assigned first.
    mediaStreamFactory_ = std::make_shared<webrtc::MediaStreamFactory>(
        streamManager_, sdpBuilderFactory_->Create(), sdp.GetSdpBuilderFactory(), common.uuidGenerator_,
        common.eventHandlerFactory_, common.disposableFactory_);

    // Held in a member of its own, apart from the replaceable head factory below, because the
    // second phase passes both to the media stream builders. The random source and the bit-rate
    // limits are fixed at this point.
    rtcpDestinationPipelineHeadFactory_ = std::make_shared<webrtc::RtcpDestinationPipelineHeadFactory>(
        std::make_shared<webrtc::RtcpDestinationPipelineHeadCreator>(rtcpObjectFactory_->GetRtcpPipelineHeadFactory()),
        threadDispatchedStreamManager_, streamAdapterFactory_, RandomUnsignedInteger(), logger,
        DefaultBitRateControls());
    // The default, which sits on top of the RTCP head factory. It is assigned unconditionally, so
    // a replacement set before this phase would be lost here.
    destinationPipelineHeadFactory_ =
        std::make_shared<webrtc::DestinationPipelineHeadFactory>(rtcpDestinationPipelineHeadFactory_);
}

// Replaces the default head factory. Call it after PreRtcPeerConnectionFactoryInitialize, which
// would otherwise overwrite the value, and before RtcPeerConnectionFactoryInitialize, which passes
// the pointer on; a later call does not reach the builders already made.
void WebrtcObjectFactory::SetDestinationPipelineHeadFactory(
    const std::shared_ptr<webrtc::IDestinationPipelineHeadFactory>& destinationPipelineHeadFactory) {
    // Swaps this pointer alone. The RTCP head factory stays as created and still goes to the media
    // stream builders next to the replacement.
    destinationPipelineHeadFactory_ = destinationPipelineHeadFactory;
}

// Supplies the one collaborator that has no default here. The first phase does not touch it, so it
// may be set before or after that phase, but it has to be in place before the second. A null value
// is accepted at this point and caught by the check there.
void WebrtcObjectFactory::SetStreamTranscoderFactory(
    const std::shared_ptr<webrtc::IStreamTranscoderFactory>& streamTranscoderFactory) {
    streamTranscoderFactory_ = streamTranscoderFactory;
}

// Second phase. It relies on the first having run and on a transcoder factory being set. The new
// objects are held in locals until the end, so an exception on the way leaves the four result
// members as they were.
void WebrtcObjectFactory::RtcPeerConnectionFactoryInitialize() {
    // Checked ahead of construction because the pointer is merely handed down into the local
    // stream factory; a null would otherwise surface much later, when a stream needs it.
    TAVRIN_CHECK(streamTranscoderFactory_ != nullptr, "streamTranscoderFactory_ needs to be set");
    const CommonObjectFactory& common = *commonObjectFactory_;
    const RtpObjectFactory& rtp = *rtpObjectFactory_;
    const RtcpObjectFactory& rtcp = *rtcpObjectFactory_;
    // The common factory exposes a pointer to const, while some constructors below are given a
    // non-const one. The cast shares ownership of the same object and does not copy it.
    const auto disposableFactory = std::const_pointer_cast<disposable::DisposableFactory>(common.disposableFactory_);

    // The session request handler and the member assigned at the end share this one builder
    // factory. That matters because each call of the helper creates a separate set of registries.
    auto builderFactory = CreateRtcPeerConnectionBuilderFactory();
    auto sessionManager = std::make_shared<webrtc::SessionManager>(common.futureFactory_);
    // Take(1) narrows the certificate observable to its first value, so a certificate published
    // afterwards does not arrive through it. The builder factory and session manager are passed as
    // copies of the pointers, which keeps the locals valid for the moves at the end.
    auto sessionRequestHandler = std::make_shared<webrtc::SessionRequestHandler>(
        std::make_shared<webrtc::SessionFactory>(disposableFactory), builderFactory, sessionManager,
        common.tlsCertificateAndRsaKeyObservable_->Take(1), nullptr, common.timeSeriesBuilderFactory_,
        common.timeSeriesRegistry_, common.timeProvider_, common.observableFactory_, common.disposableFactory_,
        common.logger_);

    // Used twice below: inside the extended converter, which builds on it, and directly by the
    // statistics manager for the plain receiver reports.
    const auto receiverReports =
        std::make_shared<const protocol::rtcp::RtcpReceiverReportStatisticsToTimeSeriesConverter>(
            common.timeProvider_, common.timeSeriesBuilderFactory_, common.pointFactory_);
    // Reads from the managers that the media path is wired to. The RTP origin statistics, for
    // example, also go to the sender report responder, and the RTCP subscription statistics to the
    // media stream builders. Separate managers here would have nothing recorded in them.
    const auto statisticsManager = std::make_shared<webrtc::WebrtcStatisticsManager>(
        rtp.rtpOriginStatisticsManager_, rtp.rtpSubscriptionStatisticsManager_,
        std::make_shared<const protocol::rtp::RtpStatisticsToTimeSeriesConverter>(
            common.timeProvider_, common.timeSeriesBuilderFactory_, common.pointFactory_),
        rtcp.GetRtcpOriginStatisticsManager(), rtcp.GetRtcpSubscriptionStatisticsManager(),
        std::make_shared<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsToTimeSeriesConverter>(
            common.timeProvider_, receiverReports, common.timeSeriesBuilderFactory_, common.pointFactory_),
        receiverReports);
    const auto statisticsRetriever = std::make_shared<webrtc::StatisticsRetriever>(
        statisticsManager, common.observableFactory_, disposableFactory, common.logger_);
    // Shares the stream manager and media stream factory with the connections made by the builder
    // factory, so requests arriving here work on the same streams.
    auto peerConnectionRequestHandler = std::make_shared<webrtc::PeerConnectionRequestHandler>(
        statisticsRetriever, streamManager_, mediaStreamFactory_, common.observableFactory_, common.disposableFactory_,
        common.logger_);

    // Publishing starts once construction has succeeded. The moves leave the locals empty, so code
    // that needs them has to go above this point; the request handler already holds its own
    // references to the first two.
    rtcPeerConnectionBuilderFactory_ = std::move(builderFactory);
    sessionManager_ = std::move(sessionManager);
    sessionRequestHandler_ = std::move(sessionRequestHandler);
    peerConnectionRequestHandler_ = std::move(peerConnectionRequestHandler);
}

// Builds the graph from the bottom up: registries, sockets and ICE agents, master and slave parts,
// media builders, then the connection factory and its builder factory. It is const and stores
// nothing in this object; the returned factory keeps the graph alive through shared pointers. A
// second call would yield registries and a master manager unknown to the first result, so callers
// that must cooperate need the same result.
std::shared_ptr<webrtc::IRtcPeerConnectionBuilderFactory> WebrtcObjectFactory::CreateRtcPeerConnectionBuilderFactory()
    const {
    const CommonObjectFactory& common = *commonObjectFactory_;
    const SdpObjectFactory& sdp = *sdpObjectFactory_;
    const StunObjectFactory& stun = *stunObjectFactory_;
    const RtpObjectFactory& rtp = *rtpObjectFactory_;
    const RtcpObjectFactory& rtcp = *rtcpObjectFactory_;
    const auto& logger = common.logger_;
    const auto& clock = common.timeProvider_;
    const auto bufferFactory = stun.bufferFactory_;
    // Non-const views of the factories that the common factory holds as const, still sharing
    // ownership with it. The plain and the thread-safe variant are different types with different
    // users below, so one cannot stand in for the other.
    const auto disposables = std::const_pointer_cast<disposable::DisposableFactory>(common.disposableFactory_);
    const auto threadSafeDisposables = std::const_pointer_cast<threading::ThreadSafeDispatchingDisposableFactory>(
        common.threadSafeDispatchingDisposableFactory_);
    // Obtained once and used in two places: directly by the SDP registry, and through
    // DtlsManagerTableFactory by the per-socket managers.
    const auto dtlsManagers = dtlsObjectFactory_->CreateDtlsMessageHandlerManagerFactory();

    // The registries of descriptions and candidates, one of each for every connection.
    const auto sdpRegistry = std::make_shared<webrtc::SdpRegistry>(
        threadSafeDisposables, common.dispatcherFactory_, common.futureFactory_, stun.turnClientFactory_, dtlsManagers,
        webrtc::CreateSdpRegistryDtlsAdapters());
    // The TURN server registry, the media stream builders and the connection factory must all get
    // this same object, otherwise candidates registered by one would be missing for the others.
    // The media stream builders take it for two parameters in a row, and likewise the SDP
    // registry.
    const auto candidateRegistry = std::make_shared<webrtc::CandidateRegistry>(
        stun.candidateFactory_, stun.connectionCandidateFactory_, stun.connectionFactory_,
        sdp.GetConnectionCandidateParser(), common.dispatcherFactory_, threadSafeDisposables, logger);

    // The sockets, their message handlers and the ICE agents over them.
    const auto messageHandlerManagers =
        std::make_shared<webrtc::MessageHandlerManagersFactory>(rtcp.GetConnectionMessageHandlersFactory());
    // Combines what a socket needs for incoming data: the UDP message handler factory, the handler
    // managers, and the STUN handshake and ping factories. The TURN client factory is the one also
    // used by both registries and the per-socket managers, so TURN state is reached through a
    // single factory.
    const auto socketRegistries = std::make_shared<const webrtc::SocketRegistryFactory>(
        std::make_shared<const webrtc::WebrtcUdpSocketMessageHandlerFactory>(
            stun.candidateFactory_, stun.connectionFactory_, stun.bufferedMessageReaderFactory_,
            common.eventHandlerFactory_, common.threadSafeDispatchingDisposableFactory_, common.disposableFactory_,
            clock),
        messageHandlerManagers, stun.iceHandshakeHandlerFactory_, stun.CreateStunPingManagerFactory(),
        common.threadSafeDispatchingDisposableFactory_, common.applicationStatusChangeNotifier_,
        common.dispatcherFactory_, stun.turnClientFactory_);
    // One registry for the whole graph, although the ICE server registries that refer to it come
    // from a factory. It depends on both the candidate and the SDP registry, which is why those
    // are built first.
    const auto turnServerRegistry = std::make_shared<webrtc::IceTurnServerRegistry>(
        stun.turnClientFactory_, common.timeSeriesBuilderFactory_, candidateRegistry, sdpRegistry,
        common.disposableFactory_, logger, rtp.connectionOrientedSocketReaderWriterFactory_, common.threadFactory_);
    const auto iceServerRegistries = std::make_shared<const webrtc::IceServerRegistryFactory>(
        stun.serverFactory_, turnServerRegistry, endpointFactory_, common.disposableFactory_, logger);
    // The agents get the address retriever itself and not a list, so they can ask for adapters
    // when they run. The SDP builders, in contrast, work with the addresses captured in the first
    // phase.
    const auto iceAgents = std::make_shared<const webrtc::IceAgentFactory>(
        localAdapterAddressRetriever_, iceServerRegistries, sdp.GetSdpCodecFactory()->GetLineValueCodecFactory(),
        sdp.GetSdpDefaultBuilderUtilities(), socketRegistries, common.eventHandlerFactory_);
    // The same instance goes to the socket decorators of the connection factory and to the builder
    // factory at the end. Both must meet at one proxy factory for connections to share a socket;
    // with two instances each side would hold its own proxies.
    const auto sharedSocketProxies = std::make_shared<webrtc::SharedSocketProxyFactory>(
        std::make_shared<const webrtc::StunUsernameToSharedSocketDecoratorFactory>(
            stun.bufferedMessageReaderFactory_, common.disposableFactory_, clock, logger),
        std::make_shared<const network::SharedSocketDecoratorFactory>(common.disposableFactory_, common.futureFactory_,
                                                                      common.eventHandlerFactory_, logger),
        common.futureFactory_, common.eventHandlerFactory_, common.threadFactory_);
    // Gathers the factories for the managers kept per socket id. The four TURN ones all come from
    // the shared TURN client factory, and the DTLS factory is wrapped because the table expects a
    // different interface.
    const auto managersBySocket = std::make_shared<const webrtc::WebrtcManagersBySocketIdFactory>(
        stun.connectionManagerFactory_, stun.connectionCandidateManagerFactory_, stun.serverManagerFactory_,
        stun.passwordManagerFactory_, stun.turnClientFactory_->CreateAllocationManagerFactory(),
        stun.turnClientFactory_->CreateConnectionManagerFactory(),
        stun.turnClientFactory_->CreatePermissionManagerFactory(),
        stun.turnClientFactory_->CreateServerManagerFactory(), std::make_shared<DtlsManagerTableFactory>(dtlsManagers),
        common.disposableFactory_);

    // Connections that share one transport: the masters' registry and what their slaves are made with.
    const auto masters = std::make_shared<webrtc::master::MasterPeerConnectionManager>(common.futureFactory_);
    // One adapter that fills two consecutive parameters of the application track message handler
    // factory below, so both roles end at the same underlying RTCP handler factory.
    const auto streamStartingHandlers = std::make_shared<webrtc::master::StreamStartingMessageHandlerFactoriesAdapter>(
        rtcp.GetStreamStartingMessageHandlersFactory(), common.timeSeriesBuilderFactory_);
    // Starts without its collaborators and is filled field by field. The assignments must be
    // complete before the media stream builder factory is constructed with it, since pointers set
    // afterwards would not be certain to reach it.
    webrtc::MediaStreamBuilderFactory::MasterSlaveCollaborators masterSlave;
    // Assembles both directions of traffic between a master and its slaves: decoder parts for
    // incoming application track payloads, encoder parts for outgoing ones, and forwarding and
    // RTCP parts for media. The adapters let protocol-level factories fit the interfaces of the
    // master namespace. The buffer factory and clock are shared among them, and the sender report
    // responder draws on the same origin statistics that the statistics manager reports.
    masterSlave.packetRouterFactory = std::make_shared<webrtc::master::MasterToSlavePeerConnectionPacketRouterFactory>(
        std::make_shared<webrtc::master::RtpForwardingPipelineFactoryAdapter>(
            protocol::rtp::RtpForwardingPipelineFactory::Create({bufferFactory, logger})),
        std::make_shared<webrtc::master::RtcpMessageGeneratorFactoryAdapter>(
            protocol::rtcp::IRtcpMessageGeneratorFactory::Create({bufferFactory, clock, logger})),
        std::make_shared<webrtc::master::SenderReportResponderFactoryAdapter>(
            protocol::rtcp::ISenderReportResponderFactory::Create({bufferFactory, clock,
                                                                   rtp.rtpOriginStatisticsManager_,
                                                                   rtcp.GetRtcpOriginStatisticsManager(), logger})),
        std::make_shared<webrtc::master::ApplicationTrackPayloadDecoderFactory>(
            webrtc::master::ApplicationTrackPayloadDecoderFactory{common.eventHandlerFactory_,
                                                                  common.disposableFactory_}),
        std::make_shared<webrtc::master::ApplicationTrackPayloadEncoderFactory>(
            webrtc::master::ApplicationTrackPayloadEncoderFactory{
                std::make_shared<webrtc::master::RtcpMessageToPipelinePayloadConverterAdapter>(
                    protocol::rtcp::IRtcpMessageToPipelinePayloadConverter::Create({bufferFactory, clock}))}),
        std::make_shared<webrtc::master::ApplicationTrackDecodingAdapterFactory>(
            webrtc::master::ApplicationTrackDecodingAdapterFactory{common.eventHandlerFactory_,
                                                                   common.disposableFactory_}),
        std::make_shared<webrtc::master::ApplicationTrackEncodingAdapterFactory>(
            webrtc::master::ApplicationTrackEncodingAdapterFactory{streamAdapterFactory_, clock}),
        std::make_shared<webrtc::master::WebrtcApplicationTrackMessageHandlerFactory>(
            streamStartingHandlers, streamStartingHandlers, streamAdapterFactory_, common.dispatcherFactory_,
            common.threadSafeDispatchingDisposableFactory_, common.disposableFactory_),
        sdp.GetSdpBuilderFactory(), sdp.GetSdpMediaBuilderFactory(), common.disposableFactory_, clock);
    // Takes its SSRC generator from the same getter as the field assigned further down and the SDP
    // builders of the first phase, so synchronization source numbers come from one place.
    masterSlave.sdpGenerator = std::make_shared<webrtc::master::MasterSlaveSdpGenerator>(
        sdp.GetSdpBuilderFactory(), sdp.GetSdpMediaBuilderFactory(), sdp.GetSdpLineFactory(),
        sdp.GetSdpAttributeValueFactory(), sdp.GetSsrcGenerator(), common.uuidGenerator_,
        std::make_shared<random::AlphaNumericRandomStringGenerator>(), logger);
    masterSlave.sdpVerifier = std::make_shared<webrtc::master::SdpMasterSlaveVerifier>(logger);
    masterSlave.masterPeerConnectionFactory =
        std::make_shared<webrtc::master::MasterPeerConnectionFactory>(common.futureFactory_, common.disposableFactory_);
    // The connection factory receives this same manager. A slave can find its master only if both
    // sides use one instance.
    masterSlave.masterPeerConnectionManager = masters;
    masterSlave.ssrcGenerator = sdp.GetSsrcGenerator();

    // The media of each connection's descriptions.
    const auto mediaStreamBuilders = std::make_shared<const webrtc::MediaStreamBuilderFactory>(
        common.disposableFactory_, common.dispatcherFactory_, common.threadSafeDispatchingDisposableFactory_,
        common.futureFactory_, destinationPipelineHeadFactory_, rtcpDestinationPipelineHeadFactory_, streamManager_,
        mediaStreamFactory_, sdp.GetConnectionCandidateParser(), stun.activeStunConnectionSelectionStrategyFactory_,
        sdpBuilderFactory_,
        std::make_shared<const webrtc::RtpStreamDestinationPipelineFactory>(
            std::make_shared<webrtc::RtpStreamDestinationFactoryAdapter>(rtp.rtpSendPipelineFactory_), logger),
        std::make_shared<webrtc::RtcpHeadInitializationFactoryAdapter>(
            rtcp.GetRtcpDestinationPipelineHeadInitializationFactory()),
        streamAdapterFactory_,
        std::make_shared<const webrtc::WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory>(
            webrtc::WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory{
                sdp.GetSdpBuilderFactory(), sdp.GetSdpAdjuster(), common.disposableFactory_}),
        rtcp.GetRtcpSubscriptionStatisticsManager(), threadDispatchedStreamManager_, sdpRegistry, sdpRegistry,
        candidateRegistry, candidateRegistry, masterSlave);

    // The two ends of building a connection.
    const auto connectionFactory = std::make_shared<webrtc::RtcPeerConnectionFactory>(
        candidateRegistry,
        std::make_shared<const webrtc::WebrtcSocketDecoratorFactories>(webrtc::WebrtcSocketDecoratorFactories{
            sharedSocketProxies,
            std::make_shared<webrtc::StatisticsUpdatingSocketDecoratorFactory>(
                webrtc::StatisticsUpdatingSocketDecoratorFactory{common.pointFactory_, logger,
                                                                 common.eventHandlerFactory_}),
            std::const_pointer_cast<network::PassThroughSocketReaderWriterFactory>(common.socketReaderWriterFactory_),
            rtp.connectionOrientedSocketReaderWriterFactory_}),
        sdpBuilderFactory_, mediaStreamBuilders,
        std::make_shared<const webrtc::EffectiveLocalStreamFactory>(
            streamTranscoderFactory_, mediaStreamFactory_, streamSubscriptionFactory_, common.eventHandlerFactory_,
            common.disposableFactory_),
        sdp.GetSdpBuilderFactory(), masters, mediaStreamFactory_, common.dispatcherFactory_, common.observableFactory_,
        common.futureFactory_, clock, common.eventHandlerFactory_, common.disposableFactory_);
    // The outermost object, and the owner through which the rest stays alive. The id generator is
    // created here, so connection ids are drawn from one sequence per builder factory. The SDP and
    // candidate registries are not passed directly: they are reached through the ICE agents and
    // the connection factory.
    return std::make_shared<webrtc::RtcPeerConnectionBuilderFactory>(
        connectionFactory, std::make_shared<webrtc::RtcPeerConnectionIdGenerator>(), serverProvider_,
        common.socketManagerFactory_, dtlsObjectFactory_->dtlsContextManagerFactory_, managersBySocket,
        sharedSocketProxies, iceAgents, disposables, threadSafeDisposables, common.eventHandlerFactory_,
        common.dispatcherFactory_, logger);
}

}  // namespace peer
}  // namespace tavrin
