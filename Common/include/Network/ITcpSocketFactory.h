#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/Network/NetworkForward.h"
#include "Common/Network/Port.h"
#include "Common/Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace network {

// Creates TCP sockets on the factory's I/O loop and registers them; callers receive the registered
// (decorated) socket.
class ITcpSocketFactory : public virtual threading::IDispatcher {
public:
    virtual std::shared_ptr<ConnectionManager> GetTcpSocketConnectionManager() const = 0;
    virtual bool TryCreateTcpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                                    const TcpSocketOptions& options, std::shared_ptr<ISocket>* out) = 0;
};

}  // namespace network
}  // namespace tavrin
