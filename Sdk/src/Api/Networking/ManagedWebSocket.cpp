/*
 * Keeps one current socket behind a stable front, so listeners and callers stay attached while the
 * socket underneath is replaced. Connect fetches a socket, hooks its four events and only then
 * connects it; each event is passed on only if its source is still the current socket. The mutex
 * guards the current socket and the handle of the latest disconnect thread. Calls into the socket,
 * such as Send or Disconnect, are made on a copy of the pointer after the lock is released.
 */
#include "Api/Networking/ManagedWebSocket.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

ManagedWebSocket::ManagedWebSocket(WebSocketProvider webSocketProvider,
                                   const std::shared_ptr<const disposable::DisposableFactory>&,
                                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                   std::shared_ptr<const threading::ThreadFactory> threadFactory,
                                   std::shared_ptr<logging::Logger> logger)
    : openEventHandler_(eventHandlerFactory->CreateEventHandler<OpenEventHandler>()),
      messageEventHandler_(eventHandlerFactory->CreateEventHandler<MessageEventHandler>()),
      errorEventHandler_(eventHandlerFactory->CreateEventHandler<ErrorEventHandler>()),
      closedEventHandler_(eventHandlerFactory->CreateEventHandler<ClosedEventHandler>()),
      threadFactory_(std::move(threadFactory)),
      logger_(std::move(logger)),
      webSocketProvider_(std::move(webSocketProvider)) {
    // Tests the member, because the parameter has already been moved from.
    TAVRIN_CHECK(static_cast<bool>(webSocketProvider_), "WebSocket provider cannot be null");
}

ManagedWebSocket::~ManagedWebSocket() {
    webSocketDisposables_.Dispose();
    // The last reference may be dropped by a listener on the socket's own worker, which the socket's
    // release would join: the socket goes on a thread of its own, without being disconnected.
    if (webSocket_) {
        // An exception leaving a destructor would end the process, so a failure to start the
        // thread is only logged.
        try {
            DisconnectWebSocket(std::move(webSocket_), false);
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logger_, Warn) << "Unable to release the WebSocket on a thread of its own [" << exception.what()
                                      << "]";
        }
    }
}

void ManagedWebSocket::Print(std::ostream* stream) const {
    const auto current = Current();
    *stream << "ManagedWebSocket[webSocket=";
    if (current) {
        current->Print(stream);
    } else {
        *stream << "none";
    }
    *stream << "]";
}

void ManagedWebSocket::Connect() {
    // The handlers are registered before the socket connects, so an open event raised straight
    // away is not missed.
    const auto webSocket = CreateNewWebSocket();
    webSocket->Connect();
}

void ManagedWebSocket::Disconnect() {
    const auto current = Current();
    if (current) {
        // The socket stays current after this, so its closed event still reaches the listeners and
        // IsClosed still asks it.
        DisconnectWebSocket(current, true);
    }
}

bool ManagedWebSocket::IsOpen() const {
    const auto current = Current();
    return current && current->IsOpen();
}

bool ManagedWebSocket::IsClosed() const {
    const auto current = Current();
    // Having no socket counts as closed: before the first Connect, IsOpen is false and IsClosed is
    // true.
    return !current || current->IsClosed();
}

std::unique_ptr<disposable::IDisposable> ManagedWebSocket::RegisterOpenEventHandler(
    const OpenEventHandler::InternalDelegateType& listener) {
    // The listener joins this object's own handler, not the socket's, so it stays registered when
    // Connect replaces the socket.
    return openEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> ManagedWebSocket::RegisterMessageEventHandler(
    const MessageEventHandler::InternalDelegateType& listener) {
    return messageEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> ManagedWebSocket::RegisterErrorEventHandler(
    const ErrorEventHandler::InternalDelegateType& listener) {
    return errorEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> ManagedWebSocket::RegisterClosedEventHandler(
    const ClosedEventHandler::InternalDelegateType& listener) {
    return closedEventHandler_->AddListener(listener, "");
}

bool ManagedWebSocket::Send(const std::string& message) {
    const auto current = Current();
    if (!current) {
        TAVRIN_DEBUG_ASSERT(false, *this << ": Attempting to send a message without having an underlying WebSocket.");
        return false;
    }
    return current->Send(message);
}

std::shared_ptr<IWebSocket> ManagedWebSocket::Current() const {
    // The returned copy keeps the socket alive for the caller even if another thread replaces it
    // meanwhile.
    std::lock_guard<std::mutex> lock(mutex_);
    return webSocket_;
}

std::shared_ptr<IWebSocket> ManagedWebSocket::CreateNewWebSocket() {
    auto fresh = webSocketProvider_();
    if (!fresh) {
        const auto current = Current();
        // Without a new socket the existing one is used again with its handlers still in place;
        // with neither, the check fails.
        TAVRIN_CHECK(current != nullptr, "Unable to provide a WebSocket");
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to provide a new WebSocket, will take our chances with existing one [" << *current << "]");
        return current;
    }
    // The handlers hold a weak reference because this object owns the socket they are registered
    // on; a strong one could form a cycle and keep both alive.
    const std::weak_ptr<ManagedWebSocket> weakSelf = shared_from_this();
    std::shared_ptr<IWebSocket> previous;
    bool previousWasOpen = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The same socket again keeps its registrations. Going on would register the handlers
        // afresh and then disconnect the very socket about to be used.
        if (webSocket_ == fresh) {
            TAVRIN_LOG(logger_, Warn) << "SetupNewWebSocket called with same WebSocket [" << *fresh
                                      << "] as existing. Will continue to use existing.";
            return fresh;
        }
        previous = webSocket_;
        previousWasOpen = previous && previous->IsOpen();
        // The socket becomes current before its handlers are added. An event raised on another
        // thread meanwhile waits for the lock in Current(), then finds its source to be current.
        webSocket_ = fresh;
        webSocketDisposables_.Dispose();
        webSocketDisposables_.AddDisposable(fresh->RegisterOpenEventHandler([weakSelf](const IWebSocket& source) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnOpen(source);
            return true;
        }));
        webSocketDisposables_.AddDisposable(fresh->RegisterClosedEventHandler([weakSelf](const IWebSocket& source) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnClosed(source);
            return true;
        }));
        webSocketDisposables_.AddDisposable(fresh->RegisterErrorEventHandler(
            [weakSelf](const IWebSocket& source, const int& code, const std::string& text) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                self->OnError(source, code, text);
                return true;
            }));
        webSocketDisposables_.AddDisposable(
            fresh->RegisterMessageEventHandler([weakSelf](const IWebSocket& source, const std::string& message) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                self->OnMessage(source, message);
                return true;
            }));
    }
    // This runs after the lock's scope has ended, since DisconnectWebSocket takes the same
    // non-recursive mutex.
    if (previous) {
        // Released away from the caller and the lock: a socket still connecting or already closed is only
        // let go, an open one is disconnected first.
        DisconnectWebSocket(std::move(previous), previousWasOpen);
    }
    return fresh;
}

void ManagedWebSocket::DisconnectWebSocket(std::shared_ptr<IWebSocket> webSocket, bool disconnect) {
    std::ostringstream name;
    // The name is built first, because the lambda's capture moves the pointer away.
    name << "ManagedWebSocket::DisconnectWebSocket-" << *webSocket;
    auto thread = threadFactory_->RunBackgroundThread(
        [webSocket = std::move(webSocket), disconnect]() mutable {
            if (disconnect) {
                webSocket->Disconnect();
            }
            // Drops the reference here, on the background thread, rather than whenever the closure
            // is destroyed. Changing the capture is why the lambda is mutable.
            webSocket.reset();
        },
        name.str(), logger_, true);
    std::lock_guard<std::mutex> lock(mutex_);
    disconnectThread_ = std::move(thread);
}

void ManagedWebSocket::OnOpen(const IWebSocket& source) {
    const auto current = Current();
    // Compares addresses: if socket A was replaced by B, a late open event from A matches nothing
    // and is dropped.
    if (current.get() == &source) {
        // Raised without the lock, so a listener may call Send or Connect from here; it sees this
        // object as the source.
        openEventHandler_->Trigger(*this);
    }
}

void ManagedWebSocket::OnClosed(const IWebSocket& source) {
    const auto current = Current();
    // A replaced socket that closes on its disconnect thread is thus not reported as the closing
    // of its successor.
    if (current.get() == &source) {
        closedEventHandler_->Trigger(*this);
    }
}

void ManagedWebSocket::OnError(const IWebSocket& source, int code, const std::string& text) {
    const auto current = Current();
    if (current.get() == &source) {
        // The code and text are passed on unchanged; the current socket stays in place, and
        // reconnecting is left to the caller.
        errorEventHandler_->Trigger(*this, code, text);
    }
}

void ManagedWebSocket::OnMessage(const IWebSocket& source, const std::string& message) {
    const auto current = Current();
    if (current.get() == &source) {
        messageEventHandler_->Trigger(*this, message);
    }
}

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
