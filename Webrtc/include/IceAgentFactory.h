/*
 * Declares the factory that assembles ICE agents. Collaborators common to all agents are given
 * once to the constructor and kept in const fields, while whatever belongs to a single peer
 * connection is passed to each creation call. Creation is const and changes none of those fields.
 */
#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ILocalAdapterAddressRetriever.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpLineValueCodecFactory.h"
#include "Webrtc/IIceAgent.h"
#include "Webrtc/IIceServerRegistryFactory.h"
#include "Webrtc/SocketRegistryFactory.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// Builds the ICE agent of each peer connection with its own ICE server registry and socket registry. The
// adapter addresses are read once, at construction. Immutable: any thread.
class IceAgentFactory {
public:
    // The address retriever has no field of its own, unlike the other arguments: adapters that
    // change later go unnoticed until a new factory is built.
    IceAgentFactory(const std::shared_ptr<const network::ILocalAdapterAddressRetriever>& addressRetriever,
                    const std::shared_ptr<const IIceServerRegistryFactory>& iceServerRegistryFactory,
                    const std::shared_ptr<const protocol::sdp::SdpLineValueCodecFactory>& lineCodecs,
                    const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities>& builderUtilities,
                    const std::shared_ptr<const SocketRegistryFactory>& socketRegistryFactory,
                    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // The arguments are the connection's own objects, such as its configuration, socket manager
    // and DTLS contexts; mixing those of two connections would tie one agent to both.
    std::shared_ptr<IIceAgent> CreateIceAgent(
        const std::shared_ptr<RtcConfiguration>& configuration,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::IServer>& server,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

    // Returns a reference into the factory, so it must not outlive it; a copy of the vector still
    // shares the address objects.
    const std::vector<std::shared_ptr<network::IpAddress>>& GetLocalAddresses() const { return localAddresses_; }

private:
    // The const covers the list and its pointers, not the addresses, which stay modifiable through
    // them.
    const std::vector<std::shared_ptr<network::IpAddress>> localAddresses_;
    // Its creation method takes no arguments, so nothing specific to a connection can reach a
    // registry at that point.
    const std::shared_ptr<const IIceServerRegistryFactory> iceServerRegistryFactory_;
    const std::shared_ptr<const protocol::sdp::SdpLineValueCodecFactory> lineCodecs_;
    const std::shared_ptr<const protocol::sdp::SdpDefaultBuilderUtilities> builderUtilities_;
    // Pointer to const: only const methods of the shared factory can be called from here.
    const std::shared_ptr<const SocketRegistryFactory> socketRegistryFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
