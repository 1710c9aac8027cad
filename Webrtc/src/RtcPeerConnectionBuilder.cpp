#include "Webrtc/RtcPeerConnectionBuilder.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Network/ConnectionManager.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/UdpSocketOptions.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/IIceAgent.h"
#include "Webrtc/ThreadSafeRtcPeerConnection.h"
#include "Webrtc/WebrtcSocketFactories.h"

#include "SharedSocketProxy.h"

#include <boost/asio/ip/address_v4.hpp>

#include <cstdint>
#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {

namespace {

std::string TagText(const boost::optional<network::IServer::DispatcherTagType>& tag) {
    return tag ? std::to_string(*tag) : std::string("N/A");
}

std::string RtcPeerConnectionBuilderPrinted(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

}  // namespace

RtcPeerConnectionBuilder::RtcPeerConnectionBuilder(
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
    const std::shared_ptr<RtcPeerConnectionIdGenerator>& idGenerator,
    const std::shared_ptr<network::IServerProvider>& serverProvider,
    const std::shared_ptr<const IRtcPeerConnectionFactory>& connectionFactory,
    const std::shared_ptr<const SocketManagerFactory>& socketManagerFactory,
    const std::shared_ptr<const protocol::dtls::DtlsContextManagerFactory>& dtlsFactory,
    const std::shared_ptr<const WebrtcManagersBySocketIdFactory>& managersFactory,
    const std::shared_ptr<const SharedSocketProxyFactory>& sharedSocketProxyFactory,
    const std::shared_ptr<const IceAgentFactory>& iceAgentFactory,
    const std::shared_ptr<disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
        threadSafeDispatchingDisposableFactory,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : builderFactory_(builderFactory),
      idGenerator_(idGenerator),
      serverProvider_(serverProvider),
      connectionFactory_(connectionFactory),
      socketManagerFactory_(socketManagerFactory),
      dtlsContextManagerFactory_(dtlsFactory),
      webrtcManagersBySocketIdFactory_(managersFactory),
      sharedSocketProxyFactory_(sharedSocketProxyFactory),
      iceAgentFactory_(iceAgentFactory),
      disposableFactory_(disposableFactory),
      threadSafeDispatchingDisposableFactory_(threadSafeDispatchingDisposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      dispatcherFactory_(dispatcherFactory),
      logger_(logger) {}

std::shared_ptr<logging::Logger> RtcPeerConnectionBuilder::CreateConnectionLogger(std::uint64_t id) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), static_cast<uint32_t>(id),
                                             logger_->IgnoresKeyReduction());
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithRtcPeerConnectionId(std::uint64_t id) {
    rtcPeerConnectionId_ = id;
    connectionLogger_ = CreateConnectionLogger(id);
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithGeneratedRtcPeerConnectionId(std::uint64_t* id) {
    const std::uint64_t generated = idGenerator_->Next();
    WithRtcPeerConnectionId(generated);
    if (id != nullptr) {
        *id = generated;
    }
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithITlsCertificateAndRsaKey(
    const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& certificateAndKey) {
    tlsCertificateAndRsaKey_ = certificateAndKey;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithTimeSeriesBuilderFactory(
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) {
    timeSeriesBuilderFactory_ = factory;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithRtcConfiguration(
    const std::shared_ptr<RtcConfiguration>& configuration) {
    TAVRIN_DEBUG_ASSERT(!iceAgent_, "iceAgent_ shouldn't be set");
    rtcConfiguration_ = configuration;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithRtcSocketOptions(
    const std::shared_ptr<RtcSocketOptions>& options) {
    rtcSocketOptions_ = options;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) {
    TAVRIN_DEBUG_ASSERT(!rtcConfiguration_, "rtcConfiguration_ shouldn't be set");
    iceAgent_ = iceAgent;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithStreamingSourceMapping(const StreamingSourceMapping& mapping) {
    streamingSourceMapping_ = mapping;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithLocalMediaStreamDecorator(
    const std::shared_ptr<IMediaStreamDecorator>& decorator) {
    localMediaStreamDecorator_ = decorator;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithSteamEndingStreams(
    const std::vector<std::shared_ptr<IStreamOrigin>>& streams) {
    endingStreams_ = streams;
    return *this;
}

IRtcPeerConnectionBuilder& RtcPeerConnectionBuilder::WithThreadsafeDispatcher(
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) {
    threadsafeDispatcher_ = dispatcher;
    return *this;
}

bool RtcPeerConnectionBuilder::TryCreateServer(std::uint64_t id, const std::shared_ptr<const RtcSocketOptions>& options,
                                               const std::shared_ptr<logging::Logger>& logger,
                                               std::shared_ptr<network::IServer>* server,
                                               std::string* errorMessage) const {
    if (iceAgent_) {
        *server = iceAgent_->GetServer();
        return true;
    }
    std::shared_ptr<network::IServer> found;
    const bool reuseSocket = options->reuseSocket && *options->reuseSocket;
    if (reuseSocket && !options->dispatcherTag) {
        serverProvider_->TryGetFirstServer(&found);
    }
    if (!found && options->dispatcherTag) {
        serverProvider_->TryGetServer(&found, options->dispatcherTag);
    }
    if (found) {
        TAVRIN_LOG(logger, Info) << "PC[" << id << "]: Reusing server: " << RtcPeerConnectionBuilderPrinted(*found);
        *server = std::move(found);
        return true;
    }
    if (!serverProvider_->TryCreateServer(&found, options->dispatcherTag)) {
        // Another build may have created the tag's server meanwhile.
        if (!options->dispatcherTag || !serverProvider_->TryGetServer(&found, options->dispatcherTag)) {
            *errorMessage = "Unable get a server with dispatcher tag [" + TagText(options->dispatcherTag) + "]";
            return false;
        }
        TAVRIN_LOG(logger, Info) << "PC[" << id << "]: Reusing server: " << RtcPeerConnectionBuilderPrinted(*found);
        *server = std::move(found);
        return true;
    }
    TAVRIN_LOG(logger, Info) << "PC[" << id << "]: Created new server: " << RtcPeerConnectionBuilderPrinted(*found);
    *server = std::move(found);
    return true;
}

bool RtcPeerConnectionBuilder::TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                                                   std::string* errorMessage) {
    if (!rtcPeerConnectionId_) {
        WithRtcPeerConnectionId(idGenerator_->Next());
    }
    const std::uint64_t id = *rtcPeerConnectionId_;
    const std::shared_ptr<logging::Logger> logger = connectionLogger_ ? connectionLogger_ : CreateConnectionLogger(id);
    const std::shared_ptr<const IRtcPeerConnectionBuilder> self = shared_from_this();

    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher = threadsafeDispatcher_;
    if (!dispatcher) {
        const std::shared_ptr<const RtcSocketOptions> options =
            rtcSocketOptions_ ? rtcSocketOptions_ : std::make_shared<const RtcSocketOptions>();
        std::shared_ptr<network::IServer> server;
        if (!TryCreateServer(id, options, logger, &server, errorMessage)) {
            return false;
        }
        dispatcher = dispatcherFactory_->EnsureThreadSafety(std::shared_ptr<threading::IDispatcher>(server));
        if (!options->dispatcherTag) {
            // The build on the server's thread finds the same server again by its tag.
            rtcSocketOptions_ = std::make_shared<const RtcSocketOptions>(server->GetDispatcherTag(), options->socketId,
                                                                         options->reuseSocket);
        } else {
            rtcSocketOptions_ = options;
        }
    }
    std::shared_ptr<ThreadSafeRtcPeerConnection> threadSafe;
    if (!ThreadSafeRtcPeerConnection::TryCreateThreadSafeRtcPeerConnection(self, dispatcher, disposableFactory_,
                                                                           eventHandlerFactory_, dispatcherFactory_,
                                                                           logger, &threadSafe, errorMessage)) {
        return false;
    }
    *connection = std::move(threadSafe);
    return true;
}

bool RtcPeerConnectionBuilder::TryBuildPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                                      std::string* errorMessage) const {
    const std::uint64_t id = rtcPeerConnectionId_ ? *rtcPeerConnectionId_ : idGenerator_->Next();
    const std::shared_ptr<logging::Logger> logger =
        connectionLogger_ && rtcPeerConnectionId_ ? connectionLogger_ : CreateConnectionLogger(id);
    const std::shared_ptr<const RtcSocketOptions> options =
        rtcSocketOptions_ ? rtcSocketOptions_ : std::make_shared<const RtcSocketOptions>();

    std::shared_ptr<network::IServer> server;
    if (!TryCreateServer(id, options, logger, &server, errorMessage)) {
        return false;
    }

    // The socket.
    std::unique_ptr<disposable::IDisposable> disposable;
    const std::shared_ptr<network::ConnectionManager> connectionManager = server->GetUdpSocketConnectionManager();
    std::shared_ptr<network::ISharedSocketProxy> registered;
    std::shared_ptr<SharedSocketProxy> proxy;
    const bool reuseSocket = options->reuseSocket && *options->reuseSocket;
    if (options->socketId) {
        if (!connectionManager->TryGetSharedSocket(*options->socketId, &registered) ||
            !(proxy = std::dynamic_pointer_cast<SharedSocketProxy>(registered))) {
            *errorMessage = "Unable to get UDP Socket [" + RtcPeerConnectionBuilderPrinted(*options->socketId) + "]";
            return false;
        }
        TAVRIN_LOG(logger, Info) << "PC[" << id
                                 << "]: Reusing shared socket: " << RtcPeerConnectionBuilderPrinted(*proxy);
    } else if (reuseSocket && connectionManager->TryGetFirstSharedSocket(&registered) &&
               (proxy = std::dynamic_pointer_cast<SharedSocketProxy>(registered))) {
        TAVRIN_LOG(logger, Info) << "PC[" << id
                                 << "]: Reusing shared socket: " << RtcPeerConnectionBuilderPrinted(*proxy);
        disposable = std::make_unique<disposable::DisposableList>();
    } else {
        std::shared_ptr<network::ISocket> socket;
        if (!server->TryCreateUdpSocket(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::any()),
                                        network::UdpSocketOptions(), &socket)) {
            *errorMessage = "Unable to register shared UDP Socket";
            return false;
        }
        std::shared_ptr<threading::IFuture<void>> destructionFuture;
        if (!connectionManager->TryGetDestructionFuture(socket->GetSocketId(), &destructionFuture)) {
            *errorMessage = "Destruction future unable to be retrieved for UDP Socket [" +
                            RtcPeerConnectionBuilderPrinted(*socket) + "]";
            return false;
        }
        proxy = sharedSocketProxyFactory_->CreateSharedSocketProxy(socket, destructionFuture, logger_);
        if (!connectionManager->TryRegisterSharedSocket(proxy, destructionFuture)) {
            *errorMessage = "Unable to register shared UDP Socket Proxy";
            return false;
        }
        TAVRIN_LOG(logger, Info) << "PC[" << id << "]: Created new socket: " << RtcPeerConnectionBuilderPrinted(*proxy);
    }

    const auto socketDispatcherId = reinterpret_cast<std::uintptr_t>(proxy->GetUnderlyingDispatcherId());
    const auto serverDispatcherId = reinterpret_cast<std::uintptr_t>(server->GetUnderlyingDispatcherId());
    if (socketDispatcherId != serverDispatcherId) {
        *errorMessage = "Socket Dispatcher Id [" + std::to_string(socketDispatcherId) +
                        "] needs to match Timer Factory Dispatcher Id [" + std::to_string(serverDispatcherId) + "]";
        return false;
    }

    TAVRIN_CHECK(timeSeriesBuilderFactory_, "timeSeriesBuilderFactory_ needs to be initialized");
    const auto registry = std::make_shared<statistics::TimeSeriesRegistry>(
        dispatcherFactory_->EnsureThreadSafety(std::shared_ptr<threading::IDispatcher>(server)), disposableFactory_,
        threadSafeDispatchingDisposableFactory_);
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> connectionStatistics =
        timeSeriesBuilderFactory_->CreateDescendantNamespaceFactory(std::to_string(id), registry);
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> rtpStatistics =
        connectionStatistics->CreateDescendantNamespaceFactory("", registry);
    const auto rtpTimeSeriesBuilderFactory =
        std::make_shared<const RtpTimeSeriesBuilderFactory>(rtpStatistics, registry);

    std::shared_ptr<IIceAgent> iceAgent = iceAgent_;
    if (!iceAgent) {
        TAVRIN_CHECK(tlsCertificateAndRsaKey_, "tlsCertificateAndRsaKey_ needs to be initialized");
        const std::shared_ptr<network::ISocketManager> socketManager = socketManagerFactory_->Create();
        const auto collection = std::make_shared<protocol::stun::StunConnectionCollection>(eventHandlerFactory_);
        const std::shared_ptr<protocol::dtls::IDtlsContextManager> dtlsContextManager =
            dtlsContextManagerFactory_->CreateDtlsContextManager(nullptr, tlsCertificateAndRsaKey_, logger);
        const std::shared_ptr<RtcConfiguration> configuration =
            rtcConfiguration_
                ? rtcConfiguration_
                : std::make_shared<RtcConfiguration>(std::vector<RtcIceServer>{}, RtcIceTransportsType::kNone);
        // The ICE servers print with their credentials masked.
        TAVRIN_LOG(logger, Info) << "PC[" << id << "]: Creating Ice with [" << *configuration << "]";
        iceAgent = iceAgentFactory_->CreateIceAgent(
            configuration, socketManager, collection, dtlsContextManager, server,
            webrtcManagersBySocketIdFactory_->CreateWebrtcManagersBySocketId(), rtpStatistics, logger);
    }

    const boost::optional<network::IServer::DispatcherTagType> tag = server->GetDispatcherTag();
    TAVRIN_CHECK(tag, "[" << RtcPeerConnectionBuilderPrinted(*server) << "] needs to have a dispatcher tag");

    auto socketFactories = std::make_shared<WebrtcSocketFactories>();
    socketFactories->udpSocketFactory = server;
    socketFactories->tcpSocketFactory = server;

    return connectionFactory_->TryCreatePeerConnection(
        endingStreams_, id, server, socketFactories, builderFactory_, registry, connectionStatistics,
        rtpTimeSeriesBuilderFactory, iceAgent->GetWebrtcManagersBySocketId(), iceAgent, streamingSourceMapping_,
        localMediaStreamDecorator_, *tag, proxy, logger, std::move(disposable), connection, errorMessage);
}

std::shared_ptr<IRtcPeerConnection> RtcPeerConnectionBuilder::HardAssertBuildThreadSafeRtcPeerConnection() {
    std::shared_ptr<IRtcPeerConnection> connection;
    std::string errorMessage;
    const bool built = TryBuildThreadSafeRtcPeerConnection(&connection, &errorMessage);
    TAVRIN_CHECK(built, "Unable to build Peer Connection with error [" << errorMessage << "]");
    return connection;
}

}  // namespace webrtc
}  // namespace tavrin
