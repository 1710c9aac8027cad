#pragma once

#include "Common/Network/IDispatchablePacket.h"

#include <memory>

namespace tavrin {
namespace network {

// Drops a packet, dispatches it at once or holds it back, as its strategy decides.
class IDispatchingController {
public:
    virtual ~IDispatchingController() = default;

    virtual void Process(const std::shared_ptr<IDispatchablePacket>& packet) = 0;
};

}  // namespace network
}  // namespace tavrin
