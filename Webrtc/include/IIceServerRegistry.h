#pragma once

#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/Port.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Webrtc/IceServerSchemeType.h"
#include "Webrtc/RtcIceServer.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

class SocketRegistry;
struct WebrtcManagersBySocketId;

// Turns the configured STUN and TURN servers of one peer connection into server-reflexive and relayed
// candidates of its local sockets.
class IIceServerRegistry {
public:
    using MediaBySocketMap = std::unordered_map<
        std::shared_ptr<network::ISocketReaderWriter>, std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>,
        protocol::sdp::SocketReaderWriterBySocketIdHash, protocol::sdp::SocketReaderWriterBySocketIdEquals>;
    // Pair of the answer, scheme, address and port, related address and port, media section.
    using CandidateCallback = std::function<void(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, IceServerSchemeType,
        const std::shared_ptr<network::IpAddress>&, const network::Port&, const std::shared_ptr<network::IpAddress>&,
        const network::Port&, const std::shared_ptr<protocol::sdp::SdpMedia>&)>;
    using EndOfCandidatesCallback = std::function<void()>;

    virtual ~IIceServerRegistry() = default;

    // Returns at once; candidates and the end come later on other threads, the end at most once and never
    // inside this call. False when no URL could be used (then the end never comes); true with an empty
    // list.
    virtual bool TryRegisterRemoteServers(
        const std::vector<RtcIceServer>& iceServers, const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<SocketRegistry>& socketRegistry, const std::shared_ptr<network::IServer>& server,
        const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter, const MediaBySocketMap& mediaBySocket,
        const CandidateCallback& onCandidate, const EndOfCandidatesCallback& onEndOfCandidateRetrieval) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
