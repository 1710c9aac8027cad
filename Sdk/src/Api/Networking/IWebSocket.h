#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

// One WebSocket to the backend: connect, send binary messages and hear of open, message, error and close.
// Events are raised on the socket's own thread with the socket as their source.
class IWebSocket : public system::IPrintable {
public:
    using OpenEventHandler = event::EventHandler<const IWebSocket&>;
    using MessageEventHandler = event::EventHandler<const IWebSocket&, const std::string&>;
    using ErrorEventHandler = event::EventHandler<const IWebSocket&, const int&, const std::string&>;
    using ClosedEventHandler = event::EventHandler<const IWebSocket&>;

    ~IWebSocket() override = default;

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsClosed() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOpenEventHandler(
        const OpenEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterMessageEventHandler(
        const MessageEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(
        const ErrorEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(
        const ClosedEventHandler::InternalDelegateType& listener) = 0;
    // Sends the bytes as one binary frame; true when the frame was queued.
    virtual bool Send(const std::string& message) = 0;
};

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
