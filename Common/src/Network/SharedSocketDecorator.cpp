/*
 * Gives each user of a shared socket an object that behaves like a socket of its own. Calls go to
 * the proxy, those that concern one share carrying this as the key, and the proxy works on the
 * single real socket. Closed and error events travel the other way: the proxy triggers them and
 * each share raises its own event with itself as the socket. Data read arrives separately through
 * TriggerRead. Shares must be made with CreateSharedSocketDecorator, because the event handlers
 * can be registered only once a shared_ptr owns the object.
 */
#include "Common/Network/SharedSocketDecorator.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Network/SocketEventTypes.h"

#include <exception>
#include <sstream>

namespace tavrin {
namespace network {
namespace {

// Builds the promise's name from the proxy's printed form, so the name also shows the share count
// and socket at that moment.
std::string PromiseName(const ISharedSocketProxy& proxy) {
    std::ostringstream stream;
    stream << "SharedSocketDecorator[";
    proxy.Print(&stream);
    stream << "]";
    return stream.str();
}

}  // namespace

// Construction and registration are two steps because Initialize calls shared_from_this, which
// does not work inside a constructor.
std::shared_ptr<SharedSocketDecorator> SharedSocketDecorator::CreateSharedSocketDecorator(
    const std::shared_ptr<ISharedSocketProxy>& proxy,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto decorator =
        std::make_shared<SharedSocketDecorator>(proxy, disposableFactory, futureFactory, eventHandlerFactory, logger);
    decorator->Initialize();
    return decorator;
}

// destructionFuture_ is taken from destructionPromise_, so the promise must stay declared before
// the future in the class: members are initialised in declaration order. The proxy and the
// factories are dereferenced here and must not be null.
SharedSocketDecorator::SharedSocketDecorator(
    const std::shared_ptr<ISharedSocketProxy>& proxy,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : proxy_(proxy),
      disposableFactory_(disposableFactory),
      readEvent_(std::make_shared<SocketEventTypes::ReadEvent>(disposableFactory)),
      errorEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ClosedEvent>()),
      destructionPromise_(futureFactory->CreatePromise<void>(PromiseName(*proxy))),
      logger_(logger),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {
    // A share counts as open from its creation, since the proxy has already counted it. Starting
    // the guard with no work gives the GuardedStop in Close a start to match.
    openCloseGuard_.GuardedStart([] {});
}

// Hands the promise to the proxy, which may settle it after this object is gone; shared ownership
// of the promise makes that possible. Here the pointer to this is only a key.
SharedSocketDecorator::~SharedSocketDecorator() {
    try {
        proxy_->ResolveDestructionPromise(this, destructionPromise_);
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "Unable to hand over the destruction promise of a shared socket share ["
                                   << e.what() << "]";
        // Nobody else will settle the promise after a failed handover, so it fails here and
        // waiters on the future are released.
        destructionPromise_->Fail(e.what());
    } catch (...) {
        destructionPromise_->Fail("Unable to hand over the destruction promise of a shared socket share");
    }
}

// Subscribes to closed and error events only. The registrations are kept in disposables_ and so
// belong to this share.
void SharedSocketDecorator::Initialize() {
    // The share owns the proxy, and the proxy's events hold these handlers. A strong pointer in
    // them would keep both alive, so the handlers lock a weak one and return false once the share
    // is gone.
    const std::weak_ptr<SharedSocketDecorator> weakSelf = shared_from_this();
    disposables_.AddDisposable(proxy_->RegisterClosedEventHandler([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self) {
            return false;
        }
        self->OnSocketClosed();
        return true;
    }));
    disposables_.AddDisposable(
        proxy_->RegisterErrorEventHandler([weakSelf](const int& errorCode, const std::string& errorMessage) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnSocketError(errorCode, errorMessage);
            return true;
        }));
}

// Entry point for data meant for this share. It takes the same path as a read event, with the
// share itself as the reader.
void SharedSocketDecorator::TriggerRead(memory::Buffer2&& data,
                                        const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    OnSocketRead(shared_from_this(), std::move(data), addressPair);
}

// The reader passed in is ignored: listeners get this share, so that an answer they write goes
// through it and not past the proxy. The buffer is moved on and is no longer usable by the caller.
void SharedSocketDecorator::OnSocketRead(const std::shared_ptr<ISocketReaderWriter>& /*reader*/, memory::Buffer2&& data,
                                         const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    readEvent_->Trigger(shared_from_this(), std::move(data), addressPair);
}

void SharedSocketDecorator::OnSocketClosed() {
    closedEvent_->Trigger(shared_from_this());
}

void SharedSocketDecorator::OnSocketError(const int& errorCode, const std::string& errorMessage) {
    errorEvent_->Trigger(errorCode, errorMessage, shared_from_this());
}

void SharedSocketDecorator::Print(std::ostream* stream) const {
    *stream << "SharedSocketDecorator[this=" << static_cast<const void*>(this) << ", socket=";
    proxy_->Print(stream);
    *stream << "]";
}

// Work runs on the dispatcher of the real socket, so shares of one socket have no separate threads
// or queues.
void SharedSocketDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    proxy_->Dispatch(std::move(work), description);
}

void SharedSocketDecorator::Post(std::function<void()>&& work, const char* description) {
    proxy_->Post(std::move(work), description);
}

bool SharedSocketDecorator::RunningInThisThread() const {
    return proxy_->RunningInThisThread();
}

bool SharedSocketDecorator::IsThreadSafe() const {
    return proxy_->IsThreadSafe();
}

// Shares of one socket report the same id, because the proxy passes on the socket's.
const void* SharedSocketDecorator::GetDispatcherId() const {
    return proxy_->GetDispatcherId();
}

const void* SharedSocketDecorator::GetUnderlyingDispatcherId() const {
    return proxy_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> SharedSocketDecorator::GetIoService() const {
    return proxy_->GetIoService();
}

std::shared_ptr<IEndpoint> SharedSocketDecorator::GetLocalEndpoint() const {
    return proxy_->GetLocalEndpoint();
}

const SocketId& SharedSocketDecorator::GetSocketId() const {
    return proxy_->GetSocketId();
}

bool SharedSocketDecorator::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    return proxy_->CanSendToAddress(address);
}

void SharedSocketDecorator::WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                      const std::shared_ptr<IpAddress>& address, Port port, memory::Buffer2&& data,
                                      WriteHandlerType&& handler) {
    proxy_->WriteData(this, sourceAddress, address, port, std::move(data), std::move(handler));
}

void SharedSocketDecorator::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                              std::vector<memory::Buffer2>&& buffers,
                                              WriteMultipleHandlerType&& handler) {
    proxy_->WriteMultipleData(this, address, port, std::move(buffers), std::move(handler));
}

// Kept by this share, whereas AddDisposable on the proxy hands the object to the real socket.
void SharedSocketDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.AddDisposable(std::move(disposable));
}

// Listeners attach to this share's own event and hear nothing of data triggered on another share.
std::unique_ptr<disposable::IDisposable> SharedSocketDecorator::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    return readEvent_->AddListener(listener, "SharedSocketDecorator");
}

std::unique_ptr<disposable::IDisposable> SharedSocketDecorator::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> SharedSocketDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "");
}

// Opens the real socket directly. Unlike Close, this is not counted by share.
void SharedSocketDecorator::Open() {
    proxy_->Open(this);
}

// Gives up this share only. With two shares, the first Close lowers the proxy's count from 2 to 1
// and the socket stays open; the second closes it.
void SharedSocketDecorator::Close() {
    // The guard is never started again, so the share is released at most once.
    openCloseGuard_.GuardedStop([this] { proxy_->Close(this); });
}

// Answers for the real socket, so it can still be true after this share was closed, as long as
// another share keeps the socket open.
bool SharedSocketDecorator::IsOpen() const {
    return proxy_->IsOpen();
}

void SharedSocketDecorator::StartReading() {
    proxy_->StartReading(this);
}

// The real socket stops only if no other share is reading. Otherwise the proxy calls the handler
// itself, and in that case the socket it passes is the real one, not this share.
void SharedSocketDecorator::StopReading(const StopReadingHandlerType& handler) {
    proxy_->StopReading(this, handler);
}

}  // namespace network
}  // namespace tavrin
