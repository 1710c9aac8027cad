/*
 * Assembles the complete pinging of one socket from two kinds of input. Services that do not
 * depend on a socket are stored at construction; the socket, its timers, its managers and its
 * logger come with each call. CreateStunPingManager builds the candidate, connection and server
 * pingers in that order around the same socket and handshake handler, then wraps them in a
 * StunPingManager that shares ownership of them.
 */
#pragma once

#include "Protocol/Stun/StunPingManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class StunPingManagerFactory {
public:
    StunPingManagerFactory(const std::shared_ptr<const StunConnectionFactory>& connectionFactory,
                           const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<const statistics::PointFactory>& pointFactory,
                           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : connectionFactory_(connectionFactory),
          timeProvider_(timeProvider),
          pointFactory_(pointFactory),
          disposableFactory_(disposableFactory) {}

    // The three managers must belong to the given socket, because every pinger sends through that
    // one socket. Nothing is stored here, so a second call gives an independent set of pingers.
    std::shared_ptr<StunPingManager> CreateStunPingManager(
        const std::shared_ptr<network::ISocketReaderWriter>& socket,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<StunIceHandshakeHandler>& handshakeHandler,
        const std::shared_ptr<StunConnectionCandidateManager>& candidateManager,
        const std::shared_ptr<IStunConnectionManager>& connectionManager,
        const std::shared_ptr<StunServerManager>& serverManager,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const {
        // The pingers come from static creation functions, not from make_shared here, because an
        // object cannot obtain a shared_ptr or weak_ptr to itself while its constructor runs.
        auto candidatePinger = StunConnectionCandidatePingManager::CreateStunConnectionCandidatePingManager(
            socket, handshakeHandler, candidateManager, timerFactory, timeProvider_, disposableFactory_, logger);
        auto connectionPinger = StunConnectionPingManager::CreateStunConnectionPingManager(
            socket, handshakeHandler, connectionManager, connectionFactory_, timeSeriesBuilderFactory, pointFactory_,
            timeProvider_, timerFactory, disposableFactory_, logger);
        // This pinger takes neither the time provider nor the statistics factories.
        auto serverPinger = StunServerPingManager::CreateStunServerPingManager(
            socket, handshakeHandler, serverManager, timerFactory, disposableFactory_, logger);
        return std::make_shared<StunPingManager>(candidatePinger, connectionPinger, serverPinger);
    }

private:
    // Used only for the connection pinger, as is pointFactory_.
    const std::shared_ptr<const StunConnectionFactory> connectionFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
