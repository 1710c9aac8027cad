#pragma once

#include "Common/Network/IPacket.h"

namespace tavrin {
namespace network {

// A packet that knows where it was going: Dispatch sends it on (to the read listener for a read,
// to the wrapped socket for a write). Called at most once.
class IDispatchablePacket : public IPacket {
public:
    ~IDispatchablePacket() override = default;

    virtual void Dispatch() = 0;
};

}  // namespace network
}  // namespace tavrin
