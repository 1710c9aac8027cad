#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaAndIceCredentials.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

class IIceAgent;
struct WebrtcManagersBySocketId;

// Registers a connection's remote description.
class IRemoteSdpRegistry {
public:
    virtual ~IRemoteSdpRegistry() = default;

    // Prepares the connection managers with the remote user names and the local credentials.
    virtual bool TryInitializeConnectionManagersWithUsernames(
        const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
        const std::vector<protocol::sdp::SdpMediaAndIceCredentials>& localCredentials,
        const protocol::sdp::SdpMediaAndSocketsCollection& collection, const std::shared_ptr<IIceAgent>& iceAgent) = 0;

    virtual bool TryRegisterRemoteSdp(
        const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const protocol::sdp::SdpMediaAndSocketsCollection& collection,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<logging::Logger>& logger) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
