#pragma once

#include "Common/Network/IpAddress.h"
#include "Common/Network/NetworkForward.h"
#include "Common/Network/Port.h"
#include "Common/Threading/IDispatcher.h"

#include <memory>

namespace tavrin {
namespace network {

// Creates listening TCP acceptors on the factory's I/O loop; accepted connections are registered
// with the acceptor connection manager.
class IAcceptorFactory : public virtual threading::IDispatcher {
public:
    virtual std::shared_ptr<ConnectionManager> GetAcceptorConnectionManager() const = 0;
    virtual std::shared_ptr<IAcceptor> CreateAcceptor(const std::shared_ptr<IpAddress>& address, const Port& port,
                                                      const TcpSocketOptions& options) = 0;
};

}  // namespace network
}  // namespace tavrin
