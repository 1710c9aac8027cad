#pragma once

#include "Master/IMasterToSlavePeerConnectionPacketRoutingStrategy.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// The strategy of packets of type T: the ids of the slaves that get one, in order.
template <typename T>
class IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy
    : public IMasterToSlavePeerConnectionPacketRoutingStrategy {
public:
    const std::type_info& GetTypeId() const override { return typeid(T); }
    virtual std::vector<uint64_t> WhereToRouteTo(const T& packet) = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
