/*
 * Builds a complete WebRTC object graph in memory so that tests can let peers connect to each
 * other over the loopback interface. Members with initialisers supply the base services, and the
 * constructor body then wires them bottom up: sockets and servers, STUN and TURN, ICE, streams,
 * and last the builder that CreatePeer hands to each peer. LocalStream turns SSRCs into a sending
 * stream with its origins, and RtpPayload makes the packets to feed them. Connections of one
 * fixture share its registries, statistics managers and server provider, so two peers that must
 * not share state need two fixtures. The destructor stops the servers before any member goes away.
 */
#pragma once

#include "LoopbackPeer.h"
#include "LoopbackServices.h"

#include "Common/Crypto/Base64Codec.h"
#include "Common/Network/BoostTcpStreamFactory.h"
#include "Common/Network/TcpSocketFactory.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"
#include "Protocol/Rtp/IDtlsContextRetrieverFactory.h"

#include "CommonTest/FragmentedBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Webrtc/IStreamOrigin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {

// The object graph of one SDK context's WebRTC layer, wired from the real factories over real UDP
// sockets on 127.0.0.1: every connection it builds runs on a network server of its own tag, owns a
// shared socket and an ICE agent, and negotiates through the real description builders and registries.
class LoopbackConnectionFixture {
public:
    // Gives the builders what connections of a master/slave group need; without it they have nothing.
    using MasterSlaveWiring =
        std::function<MediaStreamBuilderFactory::MasterSlaveCollaborators(const LoopbackConnectionFixture&)>;

    // Wraps the sockets of every connection (and of the servers beneath them), as the network-condition
    // emulation wraps them; without it they are the plain UDP and TCP sockets.
    using SocketDecoration = std::function<std::shared_ptr<network::ISocketFactory>(
        const LoopbackConnectionFixture&, const std::shared_ptr<network::ISocketFactory>&)>;

    // A server factory of one I/O thread over the given sockets, as the fixture's servers are made.
    std::shared_ptr<network::ServerFactory> CreateServerFactory(
        const std::shared_ptr<network::ISocketFactory>& sockets) const {
        // Reads only threading and logger, which are initialised before the constructor body
        // starts. A SocketDecoration can therefore call this method on the fixture it receives,
        // although the fixture is still being built at that moment.
        const auto& t = threading;
        // The cast only drops const for the timer manager factory. The result points to the same
        // object and shares its ownership, so no second event handler factory comes into being.
        const auto events = std::const_pointer_cast<event::EventHandlerFactory>(t.eventHandlerFactory);
        const auto singleRegistration =
            std::make_shared<const event::SingleRegistrationEventHandlerFactory>(t.disposableFactory);
        // Timers, connections, resolvers and acceptors each get a manager factory of their own,
        // and each of these is given a matching notify-on-destruction decorator factory. The
        // leading 1 is the number of I/O threads.
        return std::make_shared<network::ServerFactory>(
            1, t.threadFactory, t.futureFactory, sockets,
            std::make_shared<environment::TimerManagerFactory>(
                t.futureFactory,
                std::make_shared<environment::NotifyOnDestructionTimerDecoratorFactory>(t.futureFactory), events),
            std::make_shared<network::ConnectionManagerFactory>(
                t.futureFactory,
                std::make_shared<network::NotifyOnDestructionSocketDecoratorFactory>(
                    t.futureFactory, t.eventHandlerFactory, singleRegistration),
                t.eventHandlerFactory),
            std::make_shared<network::ResolverManagerFactory>(
                t.futureFactory,
                std::make_shared<network::NotifyOnDestructionResolverDecoratorFactory>(t.futureFactory,
                                                                                       t.eventHandlerFactory),
                t.eventHandlerFactory),
            std::make_shared<network::AcceptorManagerFactory>(
                t.futureFactory,
                std::make_shared<network::NotifyOnDestructionAcceptorDecoratorFactory>(t.futureFactory,
                                                                                       t.eventHandlerFactory),
                t.eventHandlerFactory),
            t.disposableFactory, t.eventHandlerFactory, logger, false);
    }

    // Both callbacks are optional and run once, during construction, on a partly built fixture.
    // decorateSockets sees the statistics members set but serverProvider and the registries still
    // null. masterSlave runs later and finds those set, while subscriptionFactory, streamManager,
    // mediaStreamFactory and builderFactory are still null. A callback must not use members that
    // are null at its point, nor call CreatePeer or LocalStream.
    explicit LoopbackConnectionFixture(const MasterSlaveWiring& masterSlave = {},
                                       const SocketDecoration& decorateSockets = {}) {
        const auto& t = threading;
        const auto events = std::const_pointer_cast<event::EventHandlerFactory>(t.eventHandlerFactory);
        // The connection builder at the end takes this non-const view and the one above it; both
        // share ownership with the pointers in threading.
        const auto disposables = std::const_pointer_cast<disposable::DisposableFactory>(t.disposableFactory);
        // Has to be the first member set here, because the statistics registry, both signalling
        // registries, the socket registry and the builder factories below copy this pointer.
        // Creating it later would hand them null.
        threadSafeDisposables = std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(
            t.disposableFactory, t.dispatcherFactory);
        statisticsRegistry = std::make_shared<statistics::TimeSeriesRegistry>(
            t.dispatcherFactory->CreateCallingThreadDispatcher(), t.disposableFactory, threadSafeDisposables);
        // The same time series factory goes to the TURN server registry, the RTCP services and
        // each peer, so their measurements end up in the one statisticsRegistry.
        timeSeries =
            std::make_shared<const statistics::TimeSeriesBuilderFactory>(clock, statisticsRegistry, "loopback");

        // Network servers, one per dispatcher tag, each with its I/O thread.
        const auto singleRegistration =
            std::make_shared<const event::SingleRegistrationEventHandlerFactory>(t.disposableFactory);
        // UDP and TCP socket factories take their strands from this one factory. A strand runs its
        // handlers one after another, never two at a time.
        const auto strands = std::make_shared<const threading::StrandFactory>(t.threadFactory, logger);
        const auto udpSockets = std::make_shared<network::UdpSocketFactory>(std::nullopt, bufferFactory, strands,
                                                                            t.eventHandlerFactory, singleRegistration);
        // Declared as the interface type, not with auto, so that the decorated factory returned
        // below can be assigned to the same variable.
        std::shared_ptr<network::ISocketFactory> socketFactory = std::make_shared<network::SocketFactory>(
            udpSockets,
            std::make_shared<network::TcpSocketFactory>(
                nullptr,
                std::make_shared<const network::BoostTcpStreamFactory>(os::PlatformServices::CreateTlsContextFactory()),
                bufferFactory, strands, t.threadFactory, t.disposableFactory, t.eventHandlerFactory, logger));
        // Calling an empty std::function throws std::bad_function_call, hence the test. The
        // replacement has to happen before the server factory is made, since that copies the
        // pointer; a later decoration would leave the servers on the plain sockets.
        if (decorateSockets) {
            socketFactory = decorateSockets(*this, socketFactory);
        }
        const auto serverFactory = CreateServerFactory(socketFactory);
        // The one provider for the whole fixture: the connection builder gets its servers from it,
        // and the destructor stops it.
        serverProvider = std::make_shared<network::ServerProvider>(serverFactory, t.disposableFactory);

        // STUN, TURN and the candidate and description registries.
        const auto trackers = std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>();
        const auto candidates = std::make_shared<const protocol::stun::StunCandidateFactory>();
        const auto connectionCandidates =
            std::make_shared<const protocol::stun::StunConnectionCandidateFactory>(clock, trackers);
        const auto stunConnections =
            std::make_shared<const protocol::stun::StunConnectionFactory>(clock, trackers, t.eventHandlerFactory);
        const auto stunServers = std::make_shared<const protocol::stun::StunServerFactory>(clock, trackers);
        // This instance is used in several places below: the SDP registry, the socket registry and
        // the ICE TURN registry take it, and it also creates the allocation, connection,
        // permission and server manager factories for the per-socket managers.
        const auto turnClients = std::make_shared<const protocol::stun::TurnClientFactory>(
            stun.bufferFactory, stun.messageFactory, stun.writerFactory, t.eventHandlerFactory, t.disposableFactory,
            t.futureFactory, endpointFactory, logger);
        // Datagram framing fits the UDP sockets, where one datagram carries one whole message and
        // no length has to be found in a byte stream. The UDP message handlers and the
        // shared-socket username decorators both read through this factory.
        const auto stunReaders = std::make_shared<const protocol::stun::parsing::StunBufferedMessageReaderFactory>(
            stun.headerReader,
            std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(stun.headerReader, stun.messageFactory,
                                                                                stun.attributeReaderFactory),
            stun.bufferFactory, protocol::stun::parsing::StunTransportFraming::kDatagram);
        // Shared by the candidate registry and the media-stream builders, so both read candidate
        // lines with the same parser.
        const auto candidateParser =
            std::make_shared<const protocol::sdp::ConnectionCandidateParser>(ipAddressFactory, endpointFactory);
        // There must be just one candidate registry per fixture. The ICE TURN registry, the
        // media-stream builders and the connection factory all hold it, and a second instance in
        // one of those places would not know what the others had registered.
        candidateRegistry =
            std::make_shared<CandidateRegistry>(candidates, connectionCandidates, stunConnections, candidateParser,
                                                t.dispatcherFactory, threadSafeDisposables, logger);
        // Like the candidate registry, this is a single shared instance, held by the ICE TURN
        // registry and the media-stream builders. It takes the same DTLS message handler manager
        // factory as the DTLS manager table below.
        sdpRegistry =
            std::make_shared<SdpRegistry>(threadSafeDisposables, t.dispatcherFactory, t.futureFactory, turnClients,
                                          dtls.dtlsMessageHandlerManagerFactory, CreateSdpRegistryDtlsAdapters());
        // Bundles the STUN, TURN and DTLS managers that go with a socket id. Only the factories
        // are made here; the bundle goes to the connection builder at the end of this constructor.
        const auto managers = std::make_shared<const WebrtcManagersBySocketIdFactory>(
            std::make_shared<protocol::stun::StunConnectionManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            std::make_shared<protocol::stun::StunConnectionCandidateManagerFactory>(t.eventHandlerFactory,
                                                                                    t.disposableFactory),
            std::make_shared<protocol::stun::StunServerManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            std::make_shared<protocol::stun::StunPasswordManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
            turnClients->CreateAllocationManagerFactory(), turnClients->CreateConnectionManagerFactory(),
            turnClients->CreatePermissionManagerFactory(), turnClients->CreateServerManagerFactory(),
            std::make_shared<DtlsManagerTableFactory>(dtls.dtlsMessageHandlerManagerFactory), t.disposableFactory);

        // The ICE agent of each connection and the socket registry beneath it.
        const auto sockets = std::make_shared<const SocketRegistryFactory>(
            std::make_shared<const WebrtcUdpSocketMessageHandlerFactory>(candidates, stunConnections, stunReaders,
                                                                         t.eventHandlerFactory, threadSafeDisposables,
                                                                         t.disposableFactory, clock),
            messageHandlerManagers,
            std::make_shared<const protocol::stun::StunIceHandshakeHandlerFactory>(
                stun.bufferFactory, stun.messageFactory, stun.writerFactory, clock, t.disposableFactory),
            std::make_shared<const protocol::stun::StunPingManagerFactory>(stunConnections, clock, pointFactory,
                                                                           t.disposableFactory),
            threadSafeDisposables, application, t.dispatcherFactory, turnClients);
        // Joins plain STUN servers and TURN servers for the ICE agents. The TURN part needs
        // candidateRegistry and sdpRegistry, so both have to exist by now.
        const auto iceServers = std::make_shared<const IceServerRegistryFactory>(
            stunServers,
            std::make_shared<IceTurnServerRegistry>(
                turnClients, timeSeries, candidateRegistry, sdpRegistry, t.disposableFactory, logger,
                std::make_shared<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>(
                    bufferFactory, t.disposableFactory, logger),
                t.threadFactory),
            endpointFactory, t.disposableFactory, logger);
        // Brings the ICE servers and the socket registry together. The line value codec comes from
        // the sdp member and the utilities from sdpObjects, so both test helpers must outlive this
        // constructor's work, which being members they do.
        const auto iceAgents = std::make_shared<const IceAgentFactory>(
            std::make_shared<LoopbackAddressRetriever>(), iceServers, sdp.factory.GetLineValueCodecFactory(),
            sdpObjects.utilities, sockets, t.eventHandlerFactory);
        // The same proxy factory goes into the socket decorators of the connection factory and
        // into the connection builder, so that both ends work with the same shared-socket proxies.
        const auto proxies = std::make_shared<SharedSocketProxyFactory>(
            std::make_shared<const StunUsernameToSharedSocketDecoratorFactory>(stunReaders, t.disposableFactory, clock,
                                                                               logger),
            std::make_shared<const network::SharedSocketDecoratorFactory>(t.disposableFactory, t.futureFactory,
                                                                          t.eventHandlerFactory, logger),
            t.futureFactory, t.eventHandlerFactory, t.threadFactory);

        // Streams, their pipelines and the media-stream builders.
        const auto groups = masterSlave ? masterSlave(*this) : MediaStreamBuilderFactory::MasterSlaveCollaborators{};
        // Subscriptions and streams draw their ids from this one generator, so it must not be
        // split into one per factory if ids are to stay distinct between the two.
        const auto streamIds = std::make_shared<StreamIdGenerator>(1);
        subscriptionFactory =
            std::make_shared<StreamSubscriptionFactory>(streamIds, logger, t.eventHandlerFactory, t.disposableFactory);
        // Media streams made by LocalStream and those made by the connections' builders go through
        // this one manager, as mediaStreamFactory and the builder factory both hold it.
        streamManager = std::make_shared<StreamManager>(
            std::make_shared<StreamFactory>(streamIds, subscriptionFactory, t.eventHandlerFactory, t.disposableFactory,
                                            logger),
            t.disposableFactory);
        // Used in two ways: one builder is created at once for the media stream factory, while the
        // factory itself goes to the media-stream builders and the connection factory.
        const auto sdpBuilders = std::make_shared<LoopbackWebrtcSdpBuilderFactory>(sdpObjects, logger);
        mediaStreamFactory =
            std::make_shared<MediaStreamFactory>(streamManager, sdpBuilders->Create(), sdpObjects.sdpBuilderFactory,
                                                 uuids, t.eventHandlerFactory, t.disposableFactory);
        // The RTCP pipeline heads and the media-stream builders must hold the same manager, or a
        // stream entered by one side could not be found by the other.
        const auto threadDispatchedStreams =
            std::make_shared<ThreadDispatchedStreamManager>(std::make_shared<ThreadDispatchedStreamFactory>(
                subscriptionFactory, t.eventHandlerFactory, t.disposableFactory));
        const auto streamAdapters = std::make_shared<const StreamAdapterFactory>();
        // The fields are filled by position, so the order here has to follow the declaration of
        // Services. The statistics managers are the objects that the receive handlers and send
        // pipelines also hold; fresh ones would leave the RTCP side with empty counts.
        protocol::rtcp::RtcpPipelineHeadFactory::Services rtcpServices{bufferFactory,
                                                                       clock,
                                                                       t.futureFactory,
                                                                       t.disposableFactory,
                                                                       t.eventHandlerFactory,
                                                                       application,
                                                                       pointFactory,
                                                                       timeSeries,
                                                                       rtpOriginStatistics,
                                                                       rtpSubscriptionStatistics,
                                                                       rtcpOriginStatistics,
                                                                       rtcpSubscriptionStatistics,
                                                                       logger};
        // The lambda yields 0x10203040 (270544960) on every call, so what is built from it is the
        // same in each run. BitRateControls is called once, here, and its result is kept for the
        // heads made later.
        const auto rtcpHeads = std::make_shared<const RtcpDestinationPipelineHeadFactory>(
            std::make_shared<RtcpDestinationPipelineHeadCreator>(
                protocol::rtcp::RtcpPipelineHeadFactory::Create(rtcpServices)),
            threadDispatchedStreams, streamAdapters, [] { return 0x10203040u; }, logger, BitRateControls());
        // Writes its counts into rtpSubscriptionStatistics, the same object given to the RTCP
        // services above.
        const auto rtpPipelines = std::make_shared<const RtpStreamDestinationPipelineFactory>(
            std::make_shared<RtpStreamDestinationFactoryAdapter>(protocol::rtp::RtpSendPipelineFactory::Create(
                bufferFactory, std::make_shared<pipeline::PayloadFactory>(), clock, rtpSubscriptionStatistics, logger)),
            logger);
        // sdpRegistry and candidateRegistry are each passed twice on purpose: one object fills two
        // parameters. rtcpHeads also appears twice, once wrapped in a
        // DestinationPipelineHeadFactory and once by itself. The last argument is the result of
        // masterSlave, or an empty set of collaborators when no callback was given.
        const auto mediaStreamBuilders = std::make_shared<const MediaStreamBuilderFactory>(
            t.disposableFactory, t.dispatcherFactory, threadSafeDisposables, t.futureFactory,
            std::make_shared<const DestinationPipelineHeadFactory>(rtcpHeads), rtcpHeads, streamManager,
            mediaStreamFactory, candidateParser, std::make_shared<SelectionStrategyFactory>(clock), sdpBuilders,
            rtpPipelines, rtcpInitializations, streamAdapters,
            std::make_shared<const WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory>(
                WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory{
                    sdpObjects.sdpBuilderFactory,
                    std::make_shared<protocol::sdp::SdpAdjuster>(sdpObjects.utilities,
                                                                 sdpObjects.attributeValueFactory),
                    t.disposableFactory}),
            rtcpSubscriptionStatistics, threadDispatchedStreams, sdpRegistry, sdpRegistry, candidateRegistry,
            candidateRegistry, groups);

        // The two factories at either end of building a connection.
        const auto connectionFactory = std::make_shared<RtcPeerConnectionFactory>(
            candidateRegistry,
            std::make_shared<const WebrtcSocketDecoratorFactories>(WebrtcSocketDecoratorFactories{
                proxies,
                std::make_shared<StatisticsUpdatingSocketDecoratorFactory>(
                    StatisticsUpdatingSocketDecoratorFactory{pointFactory, logger, t.eventHandlerFactory}),
                std::make_shared<network::PassThroughSocketReaderWriterFactory>(singleRegistration), nullptr}),
            sdpBuilders, mediaStreamBuilders,
            std::make_shared<const EffectiveLocalStreamFactory>(nullptr, mediaStreamFactory, subscriptionFactory,
                                                                t.eventHandlerFactory, t.disposableFactory),
            sdpObjects.sdpBuilderFactory,
            groups.masterPeerConnectionManager != nullptr
                ? std::shared_ptr<master::IMasterPeerConnectionRemover>(groups.masterPeerConnectionManager)
                : std::make_shared<NoMasterConnections>(t.futureFactory),
            mediaStreamFactory, t.dispatcherFactory,
            std::make_shared<observable::ObservableFactory>(
                std::make_shared<observable::ObservableUtilities>(t.disposableFactory), t.disposableFactory),
            t.futureFactory, clock, t.eventHandlerFactory, t.disposableFactory);
        // The locals of this constructor live on through the shared pointers held here and in
        // connectionFactory. The remover inside connectionFactory depends on the groups: their
        // masterPeerConnectionManager if there is one, otherwise NoMasterConnections. Its explicit
        // shared_ptr cast gives the two branches of the conditional a common type.
        builderFactory = std::make_shared<RtcPeerConnectionBuilderFactory>(
            connectionFactory, std::make_shared<RtcPeerConnectionIdGenerator>(), serverProvider,
            os::PlatformServices::CreateSocketManagerFactory(t.disposableFactory, t.dispatcherFactory, logger),
            dtls.dtlsContextManagerFactory, managers, proxies, iceAgents, disposables, threadSafeDisposables, events,
            t.dispatcherFactory, logger);
    }

    // A destructor body runs before the members are destroyed, so the servers are told to stop
    // while the registries, the logger and the threading services still exist. Leaving this to
    // member destruction would release builderFactory and the registries first.
    ~LoopbackConnectionFixture() { serverProvider->Stop(); }

    // A connection of its own dispatcher tag with the given certificate (and ICE servers), or a failed test.
    std::unique_ptr<LoopbackPeer> CreatePeer(const std::string& name,
                                             const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& identity,
                                             const std::shared_ptr<RtcConfiguration>& configuration = nullptr) {
        // The caller owns the peer. The builder factory is passed by reference, so this call gives
        // the peer no share in its ownership; the fixture keeps it alive.
        return std::make_unique<LoopbackPeer>(name, *builderFactory, identity, timeSeries, threading.futureFactory,
                                              configuration);
    }

    // The application's stream: one sending track per media type with a non-zero SSRC, and their origins.
    struct LocalMedia {
        // Made by the fixture's own mediaStreamFactory, the one its connections use too.
        std::shared_ptr<IMediaStream> stream;
        // Filled by the stream factory through a pointer; payloads from RtpPayload are meant for
        // these.
        std::vector<std::shared_ptr<IStreamOrigin>> origins;
    };
    // Writes a small SDP text, parses it and builds the stream from the result. An SSRC of 0
    // leaves its section out: LocalStream(1111, 0) gives one audio section that ends in
    // "a=ssrc:1111 cname:loopback" and no video section.
    LocalMedia LocalStream(uint32_t audioSsrc, uint32_t videoSsrc) const {
        // SDP fixes the order of these session lines (v, o, s, t), and media sections have to come
        // after them.
        std::string text = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
        if (audioSsrc != 0) {
            text +=
                "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\na=sendrecv\n"
                "a=ssrc:" +
                std::to_string(audioSsrc) + " cname:loopback\n";
        }
        if (videoSsrc != 0) {
            // Same pattern with payload type 96. The cname equals that of the audio section, which
            // in RTP marks both streams as coming from one participant.
            text +=
                "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\na=sendrecv\n"
                "a=ssrc:" +
                std::to_string(videoSsrc) + " cname:loopback\n";
        }
        const auto description = sdp.Read(text);
        // gtest's ASSERT macros return without a value and so cannot be used in a function that
        // returns LocalMedia. On failure the whole SDP text is printed.
        EXPECT_NE(description, nullptr) << text;
        LocalMedia media;
        media.stream = mediaStreamFactory->CreateMediaStreamFromSendingTracks(description, &media.origins);
        return media;
    }

    // One RTP payload as a packetizer hands it to a stream origin.
    static std::shared_ptr<pipeline::Payload> RtpPayload(uint32_t streamSsrc, uint8_t payloadType,
                                                         uint16_t sequenceNumber, uint32_t timeStamp,
                                                         const std::vector<uint8_t>& media) {
        // Needs no fixture state, hence static. Time stamps count in the clock rate of the rtpmap
        // line: a 20 ms Opus packet at 48000 Hz advances by 960, a video frame at 30 frames per
        // second and 90000 Hz by 3000. The sequence number has 16 bits, so 65535 is followed by 0.
        pipeline::rtp::RtpPayloadInfo info;
        info.type = payloadType;
        pipeline::PayloadBuilder builder;
        // The stream's SSRC becomes the payload identifier, and the payload type travels inside
        // the payload info. The media type kRtp is set both on the payload and in its info, and
        // the two have to agree.
        builder.WithMediaData(tavrin::crypto::test::MakeFragmented({media}))
            .WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(timeStamp)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(streamSsrc))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
        // The builder is local and not used again, so its contents can be moved out.
        return builder.BuildPayloadWithMoving();
    }

    // The limits of the video sections' bit-rate controllers, which are made for the first packet received.
    static protocol::bitrate::BitRateControlsType BitRateControls() {
        // The limits keep minimum <= initial <= maximum: 100 kbit/s, 800 kbit/s and 2 Mbit/s.
        // Utilization is given in whole percent, 80 and not 0.8.
        protocol::bitrate::BitRateControlsType controls;
        controls.MaximumBitRateInBps = system::BitsPerSecond(2000000);
        controls.InitialBitRateInBps = system::BitsPerSecond(800000);
        controls.MinimumBitRateInBps = system::BitsPerSecond(100000);
        controls.TargetBandwidthUtilizationPercentage = 80;
        return controls;
    }

    // Must stay the first member. Initialisers run in order of declaration and several below read
    // it; destruction runs in reverse, so it also outlives everything built from it.
    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Loopback", boost::none, false);
    // Declared ahead of pointFactory, dtls and the message handler managers, whose initialisers
    // take it. Sharing one clock keeps their times comparable.
    std::shared_ptr<environment::ITimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const statistics::PointFactory> pointFactory = std::make_shared<statistics::PointFactory>(clock);
    std::shared_ptr<network::IpAddressFactory> ipAddressFactory = std::make_shared<network::IpAddressFactory>();
    std::shared_ptr<network::EndpointFactory> endpointFactory = std::make_shared<network::EndpointFactory>();
    // The application status is a fake, so the real application state does not affect the
    // connections. The socket registry and the RTCP services share it.
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> application =
        std::make_shared<tavrin::test::FakeApplicationStatus>(std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(threading.disposableFactory),
            threading.disposableFactory));
    std::shared_ptr<random::UuidGenerator> uuids = std::make_shared<random::UuidGenerator>();
    protocol::stun::test::StunCodec stun;
    protocol::sdp::test::SdpCodecTestSupport sdp;
    protocol::sdp::test::SdpTestObjects sdpObjects;
    protocol::dtls::test::DtlsTestServices dtls{clock};
    // The receive statistics of incoming streams, which the RTP and the RTCP sides both wire.
    std::shared_ptr<protocol::rtp::ConnectionMessageHandlersFactory::RtpOriginStatisticsManager> rtpOriginStatistics =
        std::make_shared<protocol::rtp::ConnectionMessageHandlersFactory::RtpOriginStatisticsManager>();
    std::shared_ptr<protocol::rtp::ConnectionMessageHandlersFactory::RtcpOriginStatisticsManager> rtcpOriginStatistics =
        std::make_shared<protocol::rtp::ConnectionMessageHandlersFactory::RtcpOriginStatisticsManager>();
    // What the send pipelines count, which the sender reports tell.
    std::shared_ptr<protocol::rtp::RtpSendPipelineFactory::StatisticsManager> rtpSubscriptionStatistics =
        std::make_shared<protocol::rtp::RtpSendPipelineFactory::StatisticsManager>();
    // What the peers' receiver reports of our sent streams tell, kept by the RTCP side under the keys
    // the media-stream builder makes.
    std::shared_ptr<protocol::rtcp::RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatistics =
        std::make_shared<protocol::rtcp::RtcpSubscriptionStatisticsManager>();
    // Must follow the statistics managers, the logger and the other members named here, because
    // its initialiser copies their pointers. If it were moved above them, it would read members
    // that are not yet constructed.
    std::shared_ptr<const IMessageHandlerManagersFactory> messageHandlerManagers =
        std::make_shared<MessageHandlerManagersFactory>(protocol::rtp::ConnectionMessageHandlersFactory::Create(
            protocol::rtp::ConnectionMessageHandlersFactory::Services{
                bufferFactory, clock, threading.futureFactory, threading.disposableFactory,
                threading.eventHandlerFactory, pointFactory,
                std::make_shared<protocol::rtp::IDtlsContextRetrieverFactory>(
                    std::make_shared<tavrin::crypto::Base64Codec>(bufferFactory)),
                rtpOriginStatistics, rtcpOriginStatistics, logger, rtcpSubscriptionStatistics}));
    // The RTCP head initialisation gets its own DTLS context retriever factory and Base64 codec,
    // separate from those of the message handlers above.
    std::shared_ptr<const IRtcpDestinationPipelineHeadInitializationFactory> rtcpInitializations =
        std::make_shared<RtcpHeadInitializationFactoryAdapter>(
            protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory::Create(
                protocol::rtcp::RtcpDestinationPipelineHeadInitializationFactory::Services{
                    bufferFactory, clock,
                    std::make_shared<protocol::rtp::IDtlsContextRetrieverFactory>(
                        std::make_shared<tavrin::crypto::Base64Codec>(bufferFactory)),
                    logger}));

    // From here on the members have no initialisers: they are null until the constructor body
    // assigns them, in an order that follows their dependencies.
    std::shared_ptr<threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposables;
    std::shared_ptr<statistics::TimeSeriesRegistry> statisticsRegistry;
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeries;
    std::shared_ptr<network::ServerProvider> serverProvider;
    std::shared_ptr<CandidateRegistry> candidateRegistry;
    std::shared_ptr<SdpRegistry> sdpRegistry;
    std::shared_ptr<StreamSubscriptionFactory> subscriptionFactory;
    std::shared_ptr<StreamManager> streamManager;
    std::shared_ptr<MediaStreamFactory> mediaStreamFactory;
    // Assigned last, since it depends directly or indirectly on nearly everything above, and
    // released first when the members are destroyed.
    std::shared_ptr<RtcPeerConnectionBuilderFactory> builderFactory;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
