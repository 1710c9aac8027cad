#include "Master/MasterToSlavePeerConnectionPacketRoutingStrategyManager.h"

namespace tavrin {
namespace webrtc {
namespace master {

MasterToSlavePeerConnectionPacketRoutingStrategyManager::MasterToSlavePeerConnectionPacketRoutingStrategyManager(
    std::vector<std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>>&& strategies)
    : routingStrategies_(CreateRoutingStrategies(std::move(strategies))) {}

MasterToSlavePeerConnectionPacketRoutingStrategyManager::RoutingStrategies
MasterToSlavePeerConnectionPacketRoutingStrategyManager::CreateRoutingStrategies(
    std::vector<std::shared_ptr<IMasterToSlavePeerConnectionPacketRoutingStrategy>>&& strategies) {
    RoutingStrategies map;
    for (auto& strategy : strategies) {
        const std::type_index key(strategy->GetTypeId());
        map.emplace(key, std::move(strategy));
    }
    TAVRIN_CHECK(map.size() == strategies.size(), "Error creating Routing Strategy map");
    return map;
}

void MasterToSlavePeerConnectionPacketRoutingStrategyManager::Print(std::ostream* stream) const {
    *stream << "MasterToSlavePeerConnectionPacketRoutingStrategyManager[]";
}

bool MasterToSlavePeerConnectionPacketRoutingStrategyManager::TryAddSlavePeerConnection(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, const SlavePeerConnectionConfiguration& configuration) {
    for (const auto& entry : routingStrategies_) {
        if (!entry.second->TryAddSlavePeerConnection(peerConnection, configuration)) {
            return false;
        }
    }
    return !routingStrategies_.empty();
}

const std::type_info& MasterToSlavePeerConnectionPacketRoutingStrategyManager::GetTypeId() const {
    TAVRIN_FAIL("MasterToSlavePeerConnectionPacketRoutingStrategyManager::GetTypeId() should not be called");
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
