/*
 * Lets several shares use one real socket. CreateSharedSocketDecorator counts a share, Close takes
 * it off again, and the socket is closed when the count falls from 1 to 0. A second piece of
 * state, readers_, records which shares are reading, so that the socket stops reading only when
 * none is left. Closed and error events are passed on to the shares, while incoming data goes to
 * one read router. Initialize has to run after construction, as no socket event reaches the proxy
 * before it.
 */
#include "Network/SharedSocketProxy.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ThreadFactory.h"
#include "Network/SocketEventTypes.h"

#include <sstream>

namespace tavrin {
namespace network {
namespace {

std::string PrintedName(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

}  // namespace

// As the future is taken from the promise, destructionPromise_ must stay declared before
// destructionFuture_. The socket is printed for the promise's name and must not be null.
// Registration waits for Initialize, because shared_from_this is not available yet.
SharedSocketProxy::SharedSocketProxy(const std::shared_ptr<ISocket>& socket,
                                     const std::shared_ptr<threading::ISharedFuture<void>>& socketDestructionFuture,
                                     const std::shared_ptr<logging::Logger>& logger,
                                     SharedSocketProxyFactory::ReadRouterType&& readRouter,
                                     const std::shared_ptr<const SharedSocketDecoratorFactory>& decoratorFactory,
                                     const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                                     const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                     const std::shared_ptr<const threading::ThreadFactory>& threadFactory)
    : socket_(socket),
      socketDestructionFuture_(socketDestructionFuture),
      logger_(logger),
      readRouter_(std::move(readRouter)),
      decoratorFactory_(decoratorFactory),
      threadFactory_(threadFactory),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      errorEvent_(eventHandlerFactory->CreateEventHandler<ErrorEvent>()),
      destructionPromise_(futureFactory->CreatePromise<void>("SharedSocketProxy[" + PrintedName(*socket) + "]")),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

SharedSocketProxy::~SharedSocketProxy() {
    try {
        socket_->Close();
        // The lambda holds its own reference to the promise and does not touch this, since it may
        // run after the proxy is gone. Dispatching through the socket resolves the promise on the
        // socket's dispatcher.
        socket_->Dispatch([promise = destructionPromise_] { promise->Resolve(); },
                          "SharedSocketProxy::~SharedSocketProxy");
        TAVRIN_LOG(logger_, Info) << "Cleaning up socket [" << *this << "]";
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Cleaning up socket [" << *this << "] failed [" << e.what() << "]";
    }
}

// The proxy owns the socket, and the socket holds these listeners. They get a weak pointer, since
// a strong one would close the circle and neither object would be destroyed. The registrations are
// handed to the socket too, not kept in the proxy.
void SharedSocketProxy::Initialize() {
    const std::weak_ptr<SharedSocketProxy> weakSelf = shared_from_this();
    socket_->AddDisposable(socket_->RegisterReadEventHandler(
        SocketEventTypes::ReadEvent::CreateEventListener(&SharedSocketProxy::OnSocketRead, weakSelf)));
    socket_->AddDisposable(socket_->RegisterClosedEventHandler(
        SocketEventTypes::ClosedEvent::CreateEventListener(&SharedSocketProxy::OnSocketClosed, weakSelf)));
    socket_->AddDisposable(socket_->RegisterErrorEventHandler(
        SocketEventTypes::ErrorEvent::CreateEventListener(&SharedSocketProxy::OnSocketError, weakSelf)));
}

// Must be called on the thread that threadAsserter_ expects, as must Close. The share is counted
// before it is built, so the count already includes it when its constructor prints the proxy.
std::shared_ptr<SharedSocketDecorator> SharedSocketProxy::CreateSharedSocketDecorator() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "create a shared socket decorator");
    ++decoratorCount_;
    TAVRIN_LOG(logger_, Info) << "Increasing count " << *this;
    return decoratorFactory_->CreateSharedSocketDecorator(shared_from_this());
}

// Ends one share. The key is taken out of readers_ first, so a closed share no longer counts as a
// reader when another share calls StopReading.
void SharedSocketProxy::Close(SharedSocketDecoratorKey key) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "close a shared socket decorator");
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        readers_.erase(key);
    }
    // A failed exchange reloads count, so the test for zero is repeated with the fresh value
    // before each new attempt. Afterwards count still holds the value before the decrement.
    uint64_t count = decoratorCount_.load();
    do {
        if (count == 0) {
            // More closes than shares: never wrap round, which would keep the socket open for ever.
            TAVRIN_DEBUG_ASSERT(false, "Closing a share of " << *this << " that holds none");
            return;
        }
    } while (!decoratorCount_.compare_exchange_weak(count, count - 1));
    // A previous value of 1 means that this call took the last share. From 3 shares, three calls
    // see 3, 2 and 1, and just the third closes the socket.
    if (count == 1) {
        TAVRIN_LOG(logger_, Info) << "Decreasing count and closing " << *this;
        socket_->Close();
    } else {
        TAVRIN_LOG(logger_, Info) << "Decreasing count " << *this;
    }
}

// Called from a share's destructor. While other shares are counted, the promise resolves at once,
// because the real socket is meant to live on.
void SharedSocketProxy::ResolveDestructionPromise(SharedSocketDecoratorKey /*key*/,
                                                  const std::shared_ptr<threading::IPromise<void>>& promise) const {
    if (decoratorCount_.load() != 0) {
        promise->Resolve();
        return;
    }
    // The last share is gone: the sharer is truly gone once the real socket is.
    threadFactory_->RunBackgroundThread(
        [future = socketDestructionFuture_, promise, socketId = socket_->GetSocketId(), logger = logger_] {
            // The wait is bounded, so the thread ends and the promise is settled either way:
            // resolved if the future is ready in time, failed with the socket's id if not.
            if (future->WaitFor(kSocketDestructionTimeout) == threading::FutureStatus::Ready) {
                promise->Resolve();
                return;
            }
            std::ostringstream text;
            text << "Failed to resolve socket destruction future in time [" << socketId << "]";
            TAVRIN_LOG_THROTTLED_SITE(logger, Warn, std::chrono::seconds(5)) << text.str();
            promise->Fail(text.str());
        },
        "SharedSocketProxy-destruction", logger_, true);
}

// Data goes to a single router and not to an event, since the buffer is moved and can have one
// receiver only. Without a router the data is dropped.
void SharedSocketProxy::OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                                     const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    if (readRouter_) {
        readRouter_(reader, std::move(data), addressPair);
    }
}

// The real socket is left out on purpose of the event's arguments: each share puts itself in its
// place when it raises its own event.
void SharedSocketProxy::OnSocketClosed(const std::shared_ptr<ISocket>& /*socket*/) {
    closedEvent_->Trigger();
}

void SharedSocketProxy::OnSocketError(const int& errorCode, const std::string& errorMessage,
                                      const std::shared_ptr<ISocket>& /*socket*/) {
    errorEvent_->Trigger(errorCode, errorMessage);
}

void SharedSocketProxy::Print(std::ostream* stream) const {
    *stream << "SharedSocketProxy[decoratorCount=" << decoratorCount_.load() << ", ";
    socket_->Print(stream);
    *stream << "]";
}

void SharedSocketProxy::Dispatch(std::function<void()>&& work, const char* description) {
    socket_->Dispatch(std::move(work), description);
}

// Work is queued through the real socket, so work from different shares ends up with the same
// dispatcher.
void SharedSocketProxy::Post(std::function<void()>&& work, const char* description) {
    socket_->Post(std::move(work), description);
}

bool SharedSocketProxy::RunningInThisThread() const {
    return socket_->RunningInThisThread();
}

bool SharedSocketProxy::IsThreadSafe() const {
    return socket_->IsThreadSafe();
}

const void* SharedSocketProxy::GetDispatcherId() const {
    return socket_->GetDispatcherId();
}

const void* SharedSocketProxy::GetUnderlyingDispatcherId() const {
    return socket_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> SharedSocketProxy::GetIoService() const {
    return socket_->GetIoService();
}

const SocketId& SharedSocketProxy::GetSocketId() const {
    return socket_->GetSocketId();
}

// The key plays no part: opening acts on the socket at once and changes neither the share count
// nor readers_.
void SharedSocketProxy::Open(SharedSocketDecoratorKey /*key*/) {
    socket_->Open();
}

bool SharedSocketProxy::IsOpen() const {
    return socket_->IsOpen();
}

// The share is entered as a reader before the socket starts, so a StopReading from another share
// that comes in between finds it and leaves the socket reading. The socket is called for each
// request, also when another share is reading already.
void SharedSocketProxy::StartReading(SharedSocketDecoratorKey key) {
    {
        std::lock_guard<std::mutex> lock(readersMutex_);
        readers_.insert(key);
    }
    socket_->StartReading();
}

// Takes the share out of readers_ and decides from what remains. With A and B reading, A's call
// finds B left and its handler gets true; B's call then finds nobody left and goes to the socket.
void SharedSocketProxy::StopReading(SharedSocketDecoratorKey key, const ISocket::StopReadingHandlerType& handler) {
    bool wasReading = false;
    bool othersRead = false;
    {
        // Both answers are taken under one lock so that they describe the same moment. The lock is
        // released before the socket or the handler is called, because a handler that calls
        // StartReading would need this non-recursive mutex again.
        std::lock_guard<std::mutex> lock(readersMutex_);
        wasReading = readers_.erase(key) != 0;
        othersRead = !readers_.empty();
    }
    if (!othersRead) {
        // The last reader: the real socket stops.
        socket_->StopReading(handler);
        return;
    }
    // The other shares go on reading; only this share's request is answered.
    if (handler) {
        // The first argument says whether this share was reading: a share that never started, or
        // had already stopped, gets false.
        handler(wasReading, socket_);
    }
}

std::shared_ptr<IEndpoint> SharedSocketProxy::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

bool SharedSocketProxy::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

// Passes ownership to the real socket, so the object is not tied to the life of the proxy or of a
// single share.
void SharedSocketProxy::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> SharedSocketProxy::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "SharedSocketProxy");
}

std::unique_ptr<disposable::IDisposable> SharedSocketProxy::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "SharedSocketProxy");
}

// Writes from different shares go straight to the one socket. The key is not used, so neither a
// closed share nor one that is not reading is turned away here.
void SharedSocketProxy::WriteData(SharedSocketDecoratorKey /*key*/,
                                  const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                  const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                                  ISocketReaderWriter::WriteHandlerType&& handler) {
    socket_->WriteData(sourceAddress, address, port, std::move(data), std::move(handler));
}

void SharedSocketProxy::WriteMultipleData(SharedSocketDecoratorKey /*key*/, const std::shared_ptr<IpAddress>& address,
                                          Port port, std::vector<memory::Buffer2>&& buffers,
                                          ISocket::WriteMultipleHandlerType&& handler) {
    socket_->WriteMultipleData(address, port, std::move(buffers), std::move(handler));
}

}  // namespace network
}  // namespace tavrin
