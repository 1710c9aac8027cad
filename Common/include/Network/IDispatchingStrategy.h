#pragma once

#include "Common/Network/IDispatchablePacket.h"
#include "Common/System/IPrintable.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace network {

// Decides, for each packet, whether it goes at all and how long it is held back.
class IDispatchingStrategy : public system::IPrintable {
public:
    ~IDispatchingStrategy() override = default;

    // False: drop the packet. True: dispatch it once *delay has passed. A strategy that holds the
    // packet back adds its own delay to *delay and never lowers it; the caller starts it at 0.
    // Not thread-safe: calls into one strategy must not overlap.
    virtual bool ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>& packet,
                                      std::chrono::microseconds* delay) = 0;
};

}  // namespace network
}  // namespace tavrin
