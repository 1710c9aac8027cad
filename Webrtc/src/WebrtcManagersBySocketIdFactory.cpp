/*
 * Holds one factory per kind of STUN, TURN and DTLS manager and builds from them complete sets of
 * per-socket-id manager collections. Construction also settles the process-wide TURN choice, so
 * that value is fixed before the first set is made. Each creation call makes new collections,
 * while the factories behind them are shared by all sets.
 */
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"

#include "Webrtc/TurnOptions.h"

namespace tavrin {
namespace webrtc {

WebrtcManagersBySocketIdFactory::WebrtcManagersBySocketIdFactory(
    const std::shared_ptr<const WebrtcManagersBySocketId::StunConnectionManagers::Factory>&
        stunConnectionManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::StunConnectionCandidateManagers::Factory>&
        stunConnectionCandidateManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::StunServerManagers::Factory>& stunServerManagerFactory,
    const std::shared_ptr<const protocol::stun::StunPasswordManagerFactory>& stunPasswordManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnAllocationManagers::Factory>&
        turnAllocationManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnConnectionManagers::Factory>&
        turnConnectionManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnPermissionManagers::Factory>&
        turnPermissionManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnServerManagers::Factory>& turnServerManagerFactory,
    const std::shared_ptr<const WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory>&
        dtlsMessageHandlerManagerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : stunConnectionManagerFactory_(stunConnectionManagerFactory),
      stunConnectionCandidateManagerFactory_(stunConnectionCandidateManagerFactory),
      stunServerManagerFactory_(stunServerManagerFactory),
      stunPasswordManagerFactory_(stunPasswordManagerFactory),
      turnAllocationManagerFactory_(turnAllocationManagerFactory),
      turnConnectionManagerFactory_(turnConnectionManagerFactory),
      turnPermissionManagerFactory_(turnPermissionManagerFactory),
      turnServerManagerFactory_(turnServerManagerFactory),
      dtlsMessageHandlerManagerFactory_(dtlsMessageHandlerManagerFactory),
      disposableFactory_(disposableFactory) {
    // Read here, while the stack is wired, and never again on a socket's thread.
    TurnOptions::ForceTurnWhenOnWiFi();
}

// Makes a fresh collection of every kind on each call, so two results share no collection, only
// the injected factories and the disposable factory. The result points to a const object: its
// holders cannot swap one collection for another, though the collections themselves remain usable
// through their own pointers.
std::shared_ptr<const WebrtcManagersBySocketId> WebrtcManagersBySocketIdFactory::CreateWebrtcManagersBySocketId()
    const {
    using Managers = WebrtcManagersBySocketId;
    // Each collection receives the factory for its managers together with the common disposable
    // factory. No manager is requested here; this method only constructs the collections.
    auto stunConnections =
        std::make_shared<Managers::StunConnectionManagers>(stunConnectionManagerFactory_, disposableFactory_);
    auto candidates = std::make_shared<Managers::StunConnectionCandidateManagers>(
        stunConnectionCandidateManagerFactory_, disposableFactory_);
    auto stunServers = std::make_shared<Managers::StunServerManagers>(stunServerManagerFactory_, disposableFactory_);
    auto passwords = std::make_shared<protocol::stun::StunPasswordManagersBySocketId>(stunPasswordManagerFactory_,
                                                                                      disposableFactory_);
    // The two ping collections, this one for STUN and the later one for TURN, take no manager
    // factory, unlike the other nine, so there is no injected factory to replace when their
    // behaviour has to change.
    auto stunPings = std::make_shared<protocol::stun::StunPingManagersBySocketId>(disposableFactory_);
    auto allocations =
        std::make_shared<Managers::TurnAllocationManagers>(turnAllocationManagerFactory_, disposableFactory_);
    auto turnConnections =
        std::make_shared<Managers::TurnConnectionManagers>(turnConnectionManagerFactory_, disposableFactory_);
    auto permissions =
        std::make_shared<Managers::TurnPermissionManagers>(turnPermissionManagerFactory_, disposableFactory_);
    auto turnServers = std::make_shared<Managers::TurnServerManagers>(turnServerManagerFactory_, disposableFactory_);
    auto turnPings = std::make_shared<protocol::stun::TurnPingManagersBySocketId>(disposableFactory_);
    auto dtls =
        std::make_shared<Managers::DtlsMessageHandlerManagers>(dtlsMessageHandlerManagerFactory_, disposableFactory_);
    // The constructor takes the collections in its own order, not in the order of creation above:
    // passwords and candidates come before the STUN connections. A new collection has to be placed
    // by the constructor's parameter list.
    return std::make_shared<const WebrtcManagersBySocketId>(passwords, candidates, stunConnections, stunServers,
                                                            stunPings, allocations, turnConnections, permissions,
                                                            turnServers, turnPings, dtls);
}

}  // namespace webrtc
}  // namespace tavrin
