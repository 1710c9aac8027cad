#pragma once

#include "Api/Networking/IWebSocket.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/Thread.h"
#include "Common/Threading/ThreadFactory.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

// Stands in front of a replaceable real socket: every Connect takes a fresh socket from the provider,
// and the events of the current socket are raised as this socket's own. A replaced or disconnected socket
// is disconnected and released on a short-lived thread of its own, never under the lock and never on a
// socket's worker. Owned by a shared pointer.
class ManagedWebSocket : public IWebSocket, public std::enable_shared_from_this<ManagedWebSocket> {
public:
    using WebSocketProvider = std::function<std::shared_ptr<IWebSocket>()>;

    ManagedWebSocket(WebSocketProvider webSocketProvider,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                     std::shared_ptr<const threading::ThreadFactory> threadFactory,
                     std::shared_ptr<logging::Logger> logger);
    ~ManagedWebSocket() override;

    void Print(std::ostream* stream) const override;
    void Connect() override;
    void Disconnect() override;
    bool IsOpen() const override;
    bool IsClosed() const override;
    std::unique_ptr<disposable::IDisposable> RegisterOpenEventHandler(
        const OpenEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterMessageEventHandler(
        const MessageEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(
        const ErrorEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(
        const ClosedEventHandler::InternalDelegateType& listener) override;
    bool Send(const std::string& message) override;

private:
    std::shared_ptr<IWebSocket> CreateNewWebSocket();
    // Disconnects the socket and drops this reference to it on a background thread.
    void DisconnectWebSocket(std::shared_ptr<IWebSocket> webSocket, bool disconnect);
    std::shared_ptr<IWebSocket> Current() const;
    void OnOpen(const IWebSocket& source);
    void OnClosed(const IWebSocket& source);
    void OnError(const IWebSocket& source, int code, const std::string& text);
    void OnMessage(const IWebSocket& source, const std::string& message);

    const std::shared_ptr<OpenEventHandler> openEventHandler_;
    const std::shared_ptr<MessageEventHandler> messageEventHandler_;
    const std::shared_ptr<ErrorEventHandler> errorEventHandler_;
    const std::shared_ptr<ClosedEventHandler> closedEventHandler_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    disposable::DisposableList webSocketDisposables_;
    const std::shared_ptr<logging::Logger> logger_;
    const WebSocketProvider webSocketProvider_;
    mutable std::mutex mutex_;
    std::shared_ptr<IWebSocket> webSocket_;
    std::shared_ptr<threading::Thread> disconnectThread_;
};

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
