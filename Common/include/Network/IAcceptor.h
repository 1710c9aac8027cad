#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/NetworkForward.h"
#include "Common/Network/Port.h"
#include "Common/Threading/IDispatcher.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace network {

// A TCP listener whose work runs on a strand of its own. Each accepted connection becomes a socket,
// registered with the server's acceptor connection manager and announced through the accept event.
class IAcceptor : public threading::IDispatcher {
public:
    // Error code value of the socket's creation (0 on success), its message, and the new socket,
    // which is empty when the socket could not be created.
    using AcceptListenerType = std::function<bool(const int& errorCode, const std::string& errorMessage,
                                                  const std::shared_ptr<ISocket>& socket)>;
    using ClosedListenerType = std::function<bool(const std::shared_ptr<IAcceptor>& acceptor)>;

    ~IAcceptor() override = default;

    // Closes the listening socket on the acceptor's strand and raises the closed event there.
    virtual void Close() = 0;
    // Arms one asynchronous accept; every successful accept arms the next one.
    virtual void StartAccepting() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterAcceptEventHandler(const AcceptListenerType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType& listener) = 0;
    // The listening socket's local port; throws boost::system::system_error when it is not open.
    virtual Port GetPort() const = 0;
    // Kept until the acceptor is destroyed.
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
    // The innermost, undecorated acceptor.
    virtual std::shared_ptr<IAcceptor> Unwrap() = 0;
};

}  // namespace network
}  // namespace tavrin
