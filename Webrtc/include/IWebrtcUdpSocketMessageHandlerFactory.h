#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/SocketId.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Stun/ITurnMessageHandler.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Webrtc/IRtcpMessageHandlerManager.h"
#include "Webrtc/IRtpMessageHandlerManager.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <memory>

namespace tavrin {
namespace webrtc {

class WebrtcTurnSocketMessageHandler;
class WebrtcUdpSocketMessageHandler;

// Builds the read handler of each socket of a peer connection from the socket's managers, which the
// socket registry has registered in the connection's tables beforehand. Any thread.
class IWebrtcUdpSocketMessageHandlerFactory {
public:
    // Everything the handler of a host socket is built from.
    struct Options {
        network::SocketId socketId;
        // Where RTP and RTCP of the socket are handled: the thread-safe wrapper of the socket's own
        // dispatcher.
        std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher;
        std::shared_ptr<const network::IIpAddressFilter> ipAddressFilter;
        std::shared_ptr<protocol::stun::StunIceHandshakeHandler> stunIceHandshakeHandler;
        std::shared_ptr<IRtpMessageHandlerManager> rtpMessageHandlerManager;
        std::shared_ptr<IRtcpMessageHandlerManager> rtcpMessageHandlerManager;
        std::shared_ptr<const WebrtcManagersBySocketId> managersBySocketId;
        std::shared_ptr<logging::Logger> logger;
    };

    virtual ~IWebrtcUdpSocketMessageHandlerFactory() = default;

    // False, *handler untouched, when a manager of the socket is missing (reported).
    virtual bool TryCreateWebrtcUdpSocketMessageHandler(
        const Options& options, std::shared_ptr<WebrtcUdpSocketMessageHandler>* handler) const = 0;
    // The same for a socket relayed through a TURN server; no DTLS manager is needed.
    virtual bool TryCreateWebrtcTurnSocketMessageHandler(
        const network::SocketId& socketId,
        const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<protocol::stun::ITurnMessageHandler>& turnMessageHandler,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managers, const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<WebrtcTurnSocketMessageHandler>* handler) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
