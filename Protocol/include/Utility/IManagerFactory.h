#pragma once

#include "Common/Network/SocketId.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace utility {

// Makes the manager of one local socket; the per-socket registries call it when a socket first needs one.
template <typename Manager, typename... Arguments>
class IManagerFactory {
public:
    virtual ~IManagerFactory() = default;

    virtual std::shared_ptr<Manager> CreateManager(const network::SocketId& socketId, Arguments... arguments) const = 0;
};

}  // namespace utility
}  // namespace protocol
}  // namespace tavrin
