/*
 * Declares the registry that ties the ICE candidates of a connection's sockets to STUN managers,
 * with one entry point for the local side and three for the remote side. The managers are passed
 * into each call, keyed by socket id, and the results go back to the caller as disposables or
 * out-parameters, which is how one registry can serve many connections. A remote registration that
 * reports success goes through a private step that picks one of two paths by the local
 * credentials.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Sdp/IConnectionCandidateParser.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Webrtc/ILocalCandidateRegistry.h"
#include "Webrtc/IRemoteCandidateRegistry.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Shared by every connection of one builder factory; keeps no per-connection state. Registrations with a
// STUN manager run on the socket's dispatcher while the caller waits at most 15 seconds.
class CandidateRegistry : public ILocalCandidateRegistry, public IRemoteCandidateRegistry {
public:
    // Shares ownership of its collaborators and keeps them for its whole life, so they must be fit
    // for use by several connections at once.
    CandidateRegistry(
        const std::shared_ptr<const protocol::stun::StunCandidateFactory>& candidateFactory,
        const std::shared_ptr<const protocol::stun::StunConnectionCandidateFactory>& connectionCandidateFactory,
        const std::shared_ptr<const protocol::stun::StunConnectionFactory>& connectionFactory,
        const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser>& parser,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // The caller owns the returned disposable and must keep it as long as the result is needed,
    // since the registry holds no reference by which to find it again.
    std::unique_ptr<disposable::IDisposable> CreateManagers(
        const SocketIdToContainers& sockets,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const override;

    // Takes the candidates of a whole description, with local credentials and sockets given per
    // media section. It returns nothing, so a caller cannot tell from the call which candidates
    // were registered.
    void RegisterRemoteCandidates(const std::vector<protocol::sdp::SdpMediaAndCandidates>& remoteCandidates,
                                  const std::vector<protocol::sdp::SdpMediaAndIceCredentials>& localCredentials,
                                  const protocol::sdp::SdpMediaAndSocketsCollection& sockets,
                                  const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const override;
    // For a single candidate that arrives by itself. The credentials, sockets and RTCP
    // multiplexing flag must all belong to the candidate's own section; a peer that multiplexes
    // sends RTP and RTCP over one transport (RFC 5761).
    void RegisterRemoteCandidate(const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>& candidate,
                                 bool remoteRtcpMux, const protocol::sdp::SdpMediaAndIceCredentials& remote,
                                 const protocol::sdp::SdpMediaAndIceCredentials& local,
                                 const protocol::sdp::SdpMediaAndSockets& localSockets,
                                 const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const override;
    // Works on one socket and reports success, handing the registration to the caller through the
    // out-parameter. As the caller waits for the socket's dispatcher, do not call it while holding
    // a lock which that dispatcher's work needs.
    bool TryRegisterRemoteCandidate(const protocol::sdp::IceCredentials& localCredentials,
                                    const protocol::sdp::ConnectionInformation& candidate,
                                    const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                    const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                                    std::unique_ptr<disposable::IDisposable>* registration) const override;

private:
    // Either path, chosen by the local credentials' disabled flag.
    bool TryRegister(const protocol::sdp::IceCredentials& localCredentials,
                     const protocol::sdp::ConnectionInformation& candidate,
                     const std::shared_ptr<network::ISocketReaderWriter>& socket,
                     const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                     std::unique_ptr<disposable::IDisposable>* registration) const;
    // One of the two paths of TryRegister. It is given the one manager to register with, not the
    // whole collection, so the choice by socket is made before this call.
    bool TryRegisterConnectionCandidate(const protocol::sdp::IceCredentials& localCredentials,
                                        const protocol::sdp::ConnectionInformation& candidate,
                                        const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                        const std::shared_ptr<protocol::stun::StunConnectionCandidateManager>& manager,
                                        std::unique_ptr<disposable::IDisposable>* registration) const;

    // These pointers are set once by the constructor and never reseated, so the const methods read
    // them without a lock.
    const std::shared_ptr<const protocol::stun::StunCandidateFactory> candidateFactory_;
    const std::shared_ptr<const protocol::stun::StunConnectionCandidateFactory> connectionCandidateFactory_;
    const std::shared_ptr<const protocol::stun::StunConnectionFactory> connectionFactory_;
    const std::shared_ptr<const protocol::sdp::IConnectionCandidateParser> parser_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
