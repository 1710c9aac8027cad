#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/SocketId.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"
#include "Protocol/Sdp/SdpMediaContainer.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {

struct WebrtcManagersBySocketId;

// Registers a connection's local description and creates its per-socket managers.
class ILocalSdpRegistry {
public:
    virtual ~ILocalSdpRegistry() = default;

    // The STUN server, TURN, DTLS message-handler and STUN connection managers of every socket id of the
    // map (only its keys are read); disposing the result removes them.
    virtual std::unique_ptr<disposable::IDisposable> CreateManagers(
        const std::unordered_map<network::SocketId, std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>>&
            socketIdToContainers,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) = 0;

    virtual bool TryRegisterLocalSdp(
        const std::shared_ptr<protocol::sdp::Sdp>& localSdp,
        const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const protocol::sdp::SdpMediaAndSocketsCollection& collection,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<logging::Logger>& logger) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
