#pragma once

#include "Common/System/Checks.h"

#include <boost/core/demangle.hpp>

namespace tavrin {
namespace webrtc {
namespace master {

template <typename T>
std::shared_ptr<IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<T>>
MasterToSlavePeerConnectionPacketRoutingStrategyManager::TryGetRoutingStrategy() const {
    const auto found = routingStrategies_.find(std::type_index(typeid(T)));
    if (found == routingStrategies_.end()) {
        return nullptr;
    }
    return std::static_pointer_cast<IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<T>>(found->second);
}

template <typename T>
std::shared_ptr<IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<T>>
MasterToSlavePeerConnectionPacketRoutingStrategyManager::GetRoutingStrategy() const {
    auto strategy = TryGetRoutingStrategy<T>();
    TAVRIN_CHECK(strategy != nullptr,
                 "Routing strategy for [" << boost::core::demangle(typeid(T).name()) << "] not found");
    return strategy;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
