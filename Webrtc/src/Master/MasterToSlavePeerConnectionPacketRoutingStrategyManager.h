#pragma once

#include "Master/IMasterToSlavePeerConnectionPacketRoutingStrategy.h"
#include "Master/IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// The routing strategies of one router by packet type; adding a slave adds it to each.
class MasterToSlavePeerConnectionPacketRoutingStrategyManager
    : public IMasterToSlavePeerConnectionPacketRoutingStrategy {
public:
    using RoutingStrategies =
        std::unordered_map<std::type_index, std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>>;

    // Throws TavrinException "Error creating Routing Strategy map" when two share a packet type.
    explicit MasterToSlavePeerConnectionPacketRoutingStrategyManager(
        std::vector<std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>>&& strategies);

    static RoutingStrategies CreateRoutingStrategies(
        std::vector<std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>>&& strategies);

    void Print(std::ostream* stream) const override;
    // Stops at the first refusal (nothing undone); false without strategies.
    bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                   const SlavePeerConnectionConfiguration& configuration) override;
    // Throws TavrinException: the manager has no packet type of its own.
    const std::type_info& GetTypeId() const override;

    // Throws TavrinException "Routing strategy for [<type>] not found".
    template <typename T>
    std::shared_ptr<IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<T>> GetRoutingStrategy() const;
    // The same without throwing: empty when there is none.
    template <typename T>
    std::shared_ptr<IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<T>> TryGetRoutingStrategy() const;

private:
    const RoutingStrategies routingStrategies_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin

#include "Master/MasterToSlavePeerConnectionPacketRoutingStrategyManager-inl.h"
