#include "SharedSocketProxy.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IUniqueFuture.h"

#include <exception>
#include <sstream>
#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

std::string PrintedName(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

}  // namespace

std::shared_ptr<SharedSocketProxy> SharedSocketProxy::CreateSharedSocketProxy(
    const std::shared_ptr<network::ISocket>& socket,
    const std::shared_ptr<threading::IFuture<void>>& socketDestructionFuture,
    const std::shared_ptr<IStunUsernameToSharedSocketDecorator>& demultiplexer,
    const std::shared_ptr<const network::SharedSocketDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto proxy = std::make_shared<SharedSocketProxy>(socket, socketDestructionFuture, demultiplexer, decoratorFactory,
                                                     futureFactory, eventHandlerFactory, threadFactory, logger);
    proxy->Initialize();
    return proxy;
}

SharedSocketProxy::SharedSocketProxy(
    const std::shared_ptr<network::ISocket>& socket,
    const std::shared_ptr<threading::IFuture<void>>& socketDestructionFuture,
    const std::shared_ptr<IStunUsernameToSharedSocketDecorator>& demultiplexer,
    const std::shared_ptr<const network::SharedSocketDecoratorFactory>& decoratorFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const threading::ThreadFactory>& threadFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : socket_(socket),
      socketDestructionFuture_(socketDestructionFuture),
      demultiplexer_(demultiplexer),
      decoratorFactory_(decoratorFactory),
      threadFactory_(threadFactory),
      logger_(logger),
      errorEvent_(eventHandlerFactory->CreateEventHandler<ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      destructionPromise_(futureFactory->CreatePromise<void>("SharedSocketProxy[" + PrintedName(*socket) + "]")),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

SharedSocketProxy::~SharedSocketProxy() {
    try {
        socket_->Close();
        socket_->Dispatch([promise = destructionPromise_] { promise->Resolve(); },
                          "virtual tavrin::webrtc::SharedSocketProxy::~SharedSocketProxy()");
        TAVRIN_LOG(logger_, Info) << "Cleaning up socket [" << *this << "]";
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Cleaning up socket [" << *this << "] failed [" << e.what() << "]";
    }
    registrations_.Dispose();
}

void SharedSocketProxy::Initialize() {
    const std::weak_ptr<SharedSocketProxy> weakSelf = shared_from_this();
    registrations_.AddDisposable(socket_->RegisterReadEventHandler(
        [weakSelf](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->OnSocketRead(reader, std::move(data), addressPair);
            return true;
        }));
    registrations_.AddDisposable(
        socket_->RegisterClosedEventHandler([weakSelf](const std::shared_ptr<network::ISocket>& socket) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->OnSocketClosed(socket);
            return true;
        }));
    registrations_.AddDisposable(
        socket_->RegisterErrorEventHandler([weakSelf](const int& errorCode, const std::string& errorMessage,
                                                      const std::shared_ptr<network::ISocket>& socket) {
            const auto self = weakSelf.lock();
            if (self == nullptr) {
                return false;
            }
            self->OnSocketError(errorCode, errorMessage, socket);
            return true;
        }));
}

std::shared_ptr<network::SharedSocketDecorator> SharedSocketProxy::CreateSharedSocketDecorator() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    auto decorator = decoratorFactory_->CreateSharedSocketDecorator(shared_from_this());
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        shares_.insert(decorator->GetKey());
        decoratorCount_ = static_cast<int64_t>(shares_.size());
    }
    TAVRIN_LOG(logger_, Info) << "Increasing count " << *this;
    return decorator;
}

void SharedSocketProxy::Close(SharedSocketDecoratorKey key) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    bool ended = false;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        ended = shares_.erase(key) != 0;
        readers_.erase(key);
        decoratorCount_ = static_cast<int64_t>(shares_.size());
        last = ended && shares_.empty();
    }
    if (!ended) {
        // A share ends once: a second Close must not end another connection's share.
        TAVRIN_LOG(logger_, Info) << "Ignoring the close of a share that is not open " << *this;
        return;
    }
    if (last) {
        TAVRIN_LOG(logger_, Info) << "Decreasing count and closing " << *this;
        socket_->Close();
    } else {
        TAVRIN_LOG(logger_, Info) << "Decreasing count " << *this;
    }
}

void SharedSocketProxy::ResolveDestructionPromise(SharedSocketDecoratorKey /*key*/,
                                                  const std::shared_ptr<threading::IPromise<void>>& promise) const {
    if (decoratorCount_.load() != 0 || socketDestructionFuture_ == nullptr) {
        promise->Resolve();
        return;
    }
    // The last share is gone: the sharer is truly gone once the real socket object is.
    threadFactory_->RunBackgroundThread(
        [future = socketDestructionFuture_, promise, socketId = socket_->GetSocketId()] {
            if (future->WaitFor(kSocketDestructionTimeout) == threading::FutureStatus::Ready) {
                promise->Resolve();
                return;
            }
            std::ostringstream text;
            text << "Failed to resolve socket destruction future in time [" << socketId << "]";
            promise->Fail(text.str());
            TAVRIN_DEBUG_ASSERT(false, text.str());
        },
        "FutureUtilities::WaitForAsync", logger_, true);
}

void SharedSocketProxy::OnSocketRead(const std::shared_ptr<network::ISocketReaderWriter>& reader,
                                     memory::Buffer2&& data,
                                     const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    demultiplexer_->TryHandleRead(reader, std::move(data), addressPair);
}

void SharedSocketProxy::OnSocketClosed(const std::shared_ptr<network::ISocket>& /*socket*/) {
    closedEvent_->Trigger();
}

void SharedSocketProxy::OnSocketError(const int& errorCode, const std::string& errorMessage,
                                      const std::shared_ptr<network::ISocket>& /*socket*/) {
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

const network::SocketId& SharedSocketProxy::GetSocketId() const {
    return socket_->GetSocketId();
}

void SharedSocketProxy::Open(SharedSocketDecoratorKey /*key*/) {
    socket_->Open();
}

bool SharedSocketProxy::IsOpen() const {
    return socket_->IsOpen();
}

void SharedSocketProxy::StartReading(SharedSocketDecoratorKey key) {
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        readers_.insert(key);
    }
    socket_->StartReading();
}

void SharedSocketProxy::StopReading(SharedSocketDecoratorKey key,
                                    const network::ISocket::StopReadingHandlerType& handler) {
    bool wasReading = false;
    bool othersRead = false;
    {
        std::lock_guard<std::mutex> lock(sharesMutex_);
        wasReading = readers_.erase(key) != 0;
        othersRead = !readers_.empty();
    }
    if (!othersRead) {
        socket_->StopReading(handler);
        return;
    }
    // The other shares go on reading; only this share's request is answered.
    if (handler) {
        handler(wasReading, socket_);
    }
}

std::shared_ptr<network::IEndpoint> SharedSocketProxy::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

bool SharedSocketProxy::CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

void SharedSocketProxy::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> SharedSocketProxy::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> SharedSocketProxy::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "");
}

void SharedSocketProxy::WriteData(SharedSocketDecoratorKey /*key*/,
                                  const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                                  const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                  memory::Buffer2&& data, network::ISocketReaderWriter::WriteHandlerType&& handler) {
    socket_->WriteData(sourceAddress, address, port, std::move(data), std::move(handler));
}

void SharedSocketProxy::WriteMultipleData(SharedSocketDecoratorKey /*key*/,
                                          const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                          std::vector<memory::Buffer2>&& buffers,
                                          network::ISocket::WriteMultipleHandlerType&& handler) {
    socket_->WriteMultipleData(address, port, std::move(buffers), std::move(handler));
}

}  // namespace webrtc
}  // namespace tavrin
