#pragma once

#include "Common/Network/IEndpoint.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/ProtocolType.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <boost/optional.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

class SocketRegistry;
struct WebrtcManagersBySocketId;

// Sets up one TURN server for one local socket and one resolved TURN endpoint.
class IIceTurnServerRegistry {
public:
    // Pair, relayed address and port, transport, mapped address and port.
    using RelayedAddressCallback = std::function<void(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::shared_ptr<network::IpAddress>&,
        const network::Port&, network::ProtocolType, const std::shared_ptr<network::IpAddress>&, const network::Port&)>;
    using DoneCallback = std::function<void()>;

    virtual ~IIceTurnServerRegistry() = default;

    // True when the TURN server is set up and bound to at least one media section, or when its TCP
    // connection is under way (a connection that fails calls onDone). onDone comes once the socket's TURN
    // servers have all answered or failed; never inside this call.
    virtual bool SetupTurnServer(
        const std::shared_ptr<network::IServer>& server, const std::shared_ptr<SocketRegistry>& socketRegistry,
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const RelayedAddressCallback& onRelayedAddress, const DoneCallback& onDone,
        const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& medias,
        const std::shared_ptr<network::IEndpoint>& endpoint,
        const boost::optional<protocol::sdp::IceCredentials>& iceCredentials) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
