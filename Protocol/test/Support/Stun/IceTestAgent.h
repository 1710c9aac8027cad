#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunIceHandshakeHandler.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunMessageHandlerFactory.h"
#include "Protocol/Stun/StunMessageHandlerManager.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/StunServerFactory.h"
#include "Protocol/Stun/StunServerManager.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include "CommonTest/ThreadingTestServices.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// The ICE stack of one local socket as the socket layer wires it: handshake handler, registries,
// incoming dispatch, the three pingers and the active selection, over a clock and timers of the test's
// choice. The socket's reads go to the dispatch, and its TURN messages to the TURN message handler when
// one is given.
class IceTestAgent {
public:
    IceTestAgent(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                 const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                 const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::string& localUfrag,
                 const std::string& localPassword,
                 const std::shared_ptr<ITurnMessageHandler>& turnMessageHandler = nullptr);
    ~IceTestAgent();

    // Credentials of this side and the peer's, registered in the password managers.
    void SetRemoteCredentials(const std::string& remoteUfrag, const std::string& remotePassword);
    // A candidate pair towards the remote address, as a remote description announces it.
    std::shared_ptr<StunConnectionCandidate> AddRemoteCandidate(const std::shared_ptr<network::IEndpoint>& remote,
                                                                uint32_t priority = 2130706431);
    // Registers a STUN server at the address (no credentials).
    std::shared_ptr<StunServer> AddStunServer(const std::shared_ptr<network::IEndpoint>& server);
    // Starts the pingers (after candidates and servers exist, as the socket layer does).
    void StartPinging();
    void StopPinging() { pingManager.reset(); }

    sdp::IceCredentials LocalCredentials() const;
    sdp::IceCredentials RemoteCredentials() const;

    tavrin::test::ThreadingTestServices threading;
    StunCodec codec;
    std::shared_ptr<network::ISocketReaderWriter> socket;
    std::shared_ptr<environment::ITimeProvider> timeProvider;
    std::shared_ptr<network::ITimerFactory> timerFactory;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<const StunRequestMessageTrackerFactory> trackerFactory;
    std::shared_ptr<const StunCandidateFactory> candidateFactory;
    std::shared_ptr<const StunConnectionCandidateFactory> connectionCandidateFactory;
    std::shared_ptr<const StunConnectionFactory> connectionFactory;
    std::shared_ptr<const StunServerFactory> serverFactory;
    std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> dispatchingDisposableFactory;
    std::shared_ptr<StunIceHandshakeHandler> handshakeHandler;
    std::shared_ptr<StunConnectionCollection> collection;
    std::shared_ptr<StunConnectionManager> connectionManager;
    std::shared_ptr<StunConnectionCandidateManager> candidateManager;
    std::shared_ptr<StunServerManager> serverManager;
    std::shared_ptr<StunPasswordManager> localPasswords;
    std::shared_ptr<StunPasswordManager> remotePasswords;
    std::shared_ptr<StunMessageHandlerManager> messageHandlerManager;
    std::shared_ptr<statistics::TimeSeriesRegistry> timeSeriesRegistry;
    std::shared_ptr<StunPingManager> pingManager;
    std::shared_ptr<ActiveStunConnectionSelectionStrategy> selection;
    std::shared_ptr<ActiveStunConnectionProvider> provider;

    // Connections announced by the collection's new-connection event, in order.
    std::vector<std::shared_ptr<StunConnection>> finishedHandshakes;
    // Mapped addresses the STUN servers reported.
    std::vector<std::shared_ptr<network::IpAddress>> discoveredAddresses;
    std::vector<uint16_t> discoveredPorts;

private:
    std::string localUfrag_;
    std::string localPassword_;
    std::string remoteUfrag_;
    std::string remotePassword_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
