#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IIpAddressFilter.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunPingManager.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/TurnClientFactory.h"
#include "Webrtc/IRtcpMessageHandlerManager.h"
#include "Webrtc/IRtpMessageHandlerManager.h"
#include "Webrtc/IWebrtcUdpSocketMessageHandlerFactory.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

class SharedSocketProxy;

// Sets up the per-socket machinery of one peer connection's sockets: password and ping managers, the
// handshake handler, the message handler and its read listener, the socket-manager and user-name
// entries. Every registration is handed to the media sections bound to the socket, which keep it in
// force; the registry keeps nothing per socket. Immutable: any thread; set-ups of one socket run on
// that socket's dispatcher.
class SocketRegistry : public std::enable_shared_from_this<SocketRegistry> {
public:
    SocketRegistry(
        const std::shared_ptr<IRtpMessageHandlerManager>& rtpMessageHandlerManager,
        const std::shared_ptr<IRtcpMessageHandlerManager>& rtcpMessageHandlerManager,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const IWebrtcUdpSocketMessageHandlerFactory>& messageHandlerFactory,
        const std::shared_ptr<const protocol::stun::StunIceHandshakeHandlerFactory>& handshakeHandlerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<const protocol::stun::StunPingManagerFactory>& stunPingManagerFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusNotifier,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory = nullptr,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory = nullptr);

    // Decides STUN pinging from the media sections and the network type, then sets the socket up. Runs on
    // the socket's dispatcher.
    bool TryRegisterSocket(const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                           const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
                           const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
                           const std::shared_ptr<network::ISocketReaderWriter>& socket,
                           const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const;

    // The TURN client of a TURN transport socket serving the connection socket, and a relayed socket set up
    // like a host socket for each permission the TURN server confirms. The media sections keep it all in
    // force. Runs on the caller's thread; relayed set-ups run on the connection socket's dispatcher.
    bool TryRegisterSocketForTurn(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<network::ISocketReaderWriter>& connectionSocket,
        const std::shared_ptr<network::ISocketReaderWriter>& turnSocket,
        const std::shared_ptr<protocol::stun::TurnServer>& turnServer,
        const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
        const std::vector<std::weak_ptr<protocol::sdp::SdpMedia>>& medias) const;

    const std::shared_ptr<const protocol::stun::TurnClientFactory>& GetTurnClientFactory() const {
        return turnClientFactory_;
    }

    // The connection's own statistics, where the series of its TURN sockets go (empty when not given).
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& GetTimeSeriesBuilderFactory() const {
        return timeSeriesBuilderFactory_;
    }

    // The ping manager of the lookup socket's managers, sending through the writer socket.
    bool TryCreateStunPingManager(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<network::ISocketReaderWriter>& lookupSocket,
        const std::shared_ptr<network::ISocketReaderWriter>& writerSocket,
        const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
        std::shared_ptr<protocol::stun::StunPingManager>* pingManager) const;

private:
    // Creates the socket's message handler and feeds it what readSocket reads.
    bool TryAttachMessageHandler(const std::shared_ptr<network::ISocketReaderWriter>& connectionSocket,
                                 const std::shared_ptr<network::ISocketReaderWriter>& readSocket,
                                 const std::shared_ptr<threading::ThreadsafeDispatcher>& threadSafeSocket,
                                 const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
                                 const std::shared_ptr<protocol::stun::StunIceHandshakeHandler>& handshakeHandler,
                                 std::unique_ptr<disposable::IDisposable>* handlerRegistration,
                                 std::unique_ptr<disposable::IDisposable>* readRegistration) const;

    bool TrySetupSocketForTurn(
        const std::shared_ptr<network::ISocketReaderWriter>& connectionSocket,
        const std::shared_ptr<network::ISocketReaderWriter>& relayedSocket,
        const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const;
    bool IsStunPingingEnabled(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const;
    bool TrySetupSocket(bool stunPingingEnabled, const std::shared_ptr<network::ISocketReaderWriter>& socket,
                        const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter,
                        const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
                        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                        const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) const;

    const std::shared_ptr<IRtpMessageHandlerManager> rtpMessageHandlerManager_;
    const std::shared_ptr<IRtcpMessageHandlerManager> rtcpMessageHandlerManager_;
    const std::shared_ptr<network::ISocketManager> socketManager_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const IWebrtcUdpSocketMessageHandlerFactory> messageHandlerFactory_;
    const std::shared_ptr<const protocol::stun::StunIceHandshakeHandlerFactory> handshakeHandlerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId> managersBySocketId_;
    const std::shared_ptr<const protocol::stun::StunPingManagerFactory> stunPingManagerFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposableFactory_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusNotifier_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const protocol::stun::TurnClientFactory> turnClientFactory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
