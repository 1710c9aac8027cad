#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IEndpointFactory.h"
#include "Protocol/Stun/StunServerFactory.h"
#include "Webrtc/IIceServerRegistry.h"
#include "Webrtc/IIceServerRegistryFactory.h"
#include "Webrtc/IIceTurnServerRegistry.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace webrtc {

// Resolves the configured STUN and TURN servers of a gathering and registers them for every local
// socket. Every URL completes: unusable ones at once, resolved ones when their servers have answered on
// every socket; the end of the gathering comes when all have, or after the gathering time-out. Holds no
// state between calls: any thread.
class IceServerRegistry final : public IIceServerRegistry {
public:
    static constexpr std::chrono::seconds kResolveTimeout{30};
    static constexpr std::chrono::seconds kDefaultGatheringTimeout{10};

    // Without a TURN server registry "turn" URLs are reported unsupported.
    IceServerRegistry(const std::shared_ptr<const protocol::stun::StunServerFactory>& stunServerFactory,
                      const std::shared_ptr<IIceTurnServerRegistry>& iceTurnServerRegistry,
                      const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                      const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                      const std::shared_ptr<logging::Logger>& logger,
                      std::chrono::microseconds gatheringTimeout = kDefaultGatheringTimeout);

    bool TryRegisterRemoteServers(
        const std::vector<RtcIceServer>& iceServers, const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<SocketRegistry>& socketRegistry, const std::shared_ptr<network::IServer>& server,
        const std::shared_ptr<const network::IIpAddressFilter>& ipAddressFilter, const MediaBySocketMap& mediaBySocket,
        const CandidateCallback& onCandidate, const EndOfCandidatesCallback& onEndOfCandidateRetrieval) override;

private:
    class ResolveHandler;

    const std::shared_ptr<const protocol::stun::StunServerFactory> stunServerFactory_;
    const std::shared_ptr<IIceTurnServerRegistry> iceTurnServerRegistry_;
    const std::shared_ptr<const network::IEndpointFactory> endpointFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<logging::Logger> turnLogger_;
    const std::chrono::microseconds gatheringTimeout_;
};

// A new registry per ICE agent, all sharing one TURN server registry.
class IceServerRegistryFactory final : public IIceServerRegistryFactory {
public:
    IceServerRegistryFactory(const std::shared_ptr<const protocol::stun::StunServerFactory>& stunServerFactory,
                             const std::shared_ptr<IIceTurnServerRegistry>& iceTurnServerRegistry,
                             const std::shared_ptr<const network::IEndpointFactory>& endpointFactory,
                             const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                             const std::shared_ptr<logging::Logger>& logger)
        : stunServerFactory_(stunServerFactory),
          iceTurnServerRegistry_(iceTurnServerRegistry),
          endpointFactory_(endpointFactory),
          disposableFactory_(disposableFactory),
          logger_(logger) {}

    std::shared_ptr<IIceServerRegistry> CreateIceServerRegistry() const override {
        return std::make_shared<IceServerRegistry>(stunServerFactory_, iceTurnServerRegistry_, endpointFactory_,
                                                   disposableFactory_, logger_);
    }

private:
    const std::shared_ptr<const protocol::stun::StunServerFactory> stunServerFactory_;
    const std::shared_ptr<IIceTurnServerRegistry> iceTurnServerRegistry_;
    const std::shared_ptr<const network::IEndpointFactory> endpointFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
