#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/Network/NetworkForward.h"
#include "Common/Network/Port.h"
#include "Common/Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace network {

// Creates UDP sockets on the factory's I/O loop and registers them; callers receive the registered
// (decorated) socket.
class IUdpSocketFactory : public virtual threading::IDispatcher {
public:
    // Binds to the address with a port the system chooses.
    virtual bool TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const UdpSocketOptions& options,
                                    std::shared_ptr<ISocket>* out) = 0;
    virtual bool TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                                    const UdpSocketOptions& options, std::shared_ptr<ISocket>* out) = 0;
    virtual std::shared_ptr<ConnectionManager> GetUdpSocketConnectionManager() const = 0;
};

}  // namespace network
}  // namespace tavrin
