/*
 * Gathers what an ICE agent needs and hands it over in one bundle. The constructor keeps the
 * collaborators that agents have in common, and CreateIceAgent adds those of one call, together
 * with registries made afresh for that agent. An absent registry factory leaves its part of the
 * bundle empty.
 */
#include "Webrtc/IceAgentFactory.h"

#include "IceAgent.h"

namespace tavrin {
namespace webrtc {

// Local addresses are retrieved once, here, so agents created later share this list even if the
// host's addresses change meanwhile. A null retriever gives an empty list.
IceAgentFactory::IceAgentFactory(
    const std::shared_ptr<const network::ILocalAdapterAddressRetriever>& addressRetriever,
    const std::shared_ptr<const IIceServerRegistryFactory>& iceServerRegistryFactory,
    const std::shared_ptr<const protocol::sdp::SdpLineValueCodecFactory>& lineCodecs,
    const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>& builderUtilities,
    const std::shared_ptr<const SocketRegistryFactory>& socketRegistryFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : localAddresses_(addressRetriever ? addressRetriever->RetrieveAddresses()
                                       : std::vector<std::shared_ptr<network::IpAddress>>()),
      iceServerRegistryFactory_(iceServerRegistryFactory),
      lineCodecs_(lineCodecs),
      builderUtilities_(builderUtilities),
      socketRegistryFactory_(socketRegistryFactory),
      eventHandlerFactory_(eventHandlerFactory) {}

std::shared_ptr<IIceAgent> IceAgentFactory::CreateIceAgent(
    const std::shared_ptr<RtcConfiguration>& configuration,
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::IServer>& server,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    IceAgent::Dependencies dependencies;
    dependencies.localAddresses = localAddresses_;
    // Without the factory the agent gets a null registry of ICE servers.
    if (iceServerRegistryFactory_) {
        dependencies.iceServerRegistry = iceServerRegistryFactory_->CreateIceServerRegistry();
    }
    dependencies.lineCodecs = lineCodecs_;
    dependencies.builderUtilities = builderUtilities_;
    dependencies.eventHandlerFactory = eventHandlerFactory_;
    dependencies.managersBySocketId = managersBySocketId;
    dependencies.stunConnectionCollection = stunConnectionCollection;
    dependencies.dtlsContextManager = dtlsContextManager;
    dependencies.socketManager = socketManager;
    // Without this factory both socketRegistry and connectionMessageHandlers keep their default
    // values.
    if (socketRegistryFactory_) {
        // Filled by CreateSocketRegistry through the pointer, so it must be read after that call;
        // the agent receives its connection part alone.
        IMessageHandlerManagersFactory::Managers managers;
        dependencies.socketRegistry = socketRegistryFactory_->CreateSocketRegistry(
            socketManager, stunConnectionCollection, dtlsContextManager, server, managersBySocketId,
            timeSeriesBuilderFactory, logger, &managers);
        dependencies.connectionMessageHandlers = managers.connection;
    }
    dependencies.server = server;
    dependencies.configuration = configuration;
    dependencies.logger = logger;
    // The bundle is moved, so dependencies must not be read after this call.
    return IceAgent::CreateIceAgent(std::move(dependencies));
}

}  // namespace webrtc
}  // namespace tavrin
