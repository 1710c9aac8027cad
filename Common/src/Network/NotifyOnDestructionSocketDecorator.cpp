#include "Network/NotifyOnDestructionSocketDecorator.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"

#include <sstream>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kDestructorDescription =
    "tavrin::network::NotifyOnDestructionSocketDecorator::~NotifyOnDestructionSocketDecorator()";

std::string PromiseName(const ISocket& socket) {
    std::ostringstream stream;
    stream << "NotifyOnDestructionSocketDecorator[";
    socket.Print(&stream);
    stream << "]";
    return stream.str();
}

// Fails the promise when the queued work is dropped unrun (a dispatcher that refuses work or is torn
// down), so nobody waits for ever; after the work ran, the failure is ignored (first settlement wins).
struct UnrunGuard {
    explicit UnrunGuard(std::shared_ptr<threading::IPromise<void>> promise) : promise(std::move(promise)) {}
    ~UnrunGuard() { promise->Fail("The socket's dispatcher dropped the work that completes its destruction"); }
    std::shared_ptr<threading::IPromise<void>> promise;
};

}  // namespace

std::shared_ptr<NotifyOnDestructionSocketDecorator>
NotifyOnDestructionSocketDecorator::CreateNotifyOnDestructionSocketDecorator(
    const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory) {
    auto decorator = std::make_shared<NotifyOnDestructionSocketDecorator>(socket, futureFactory, eventHandlerFactory,
                                                                          singleRegistrationEventHandlerFactory);
    decorator->Initialize();
    return decorator;
}

NotifyOnDestructionSocketDecorator::NotifyOnDestructionSocketDecorator(
    const std::shared_ptr<ISocket>& socket, const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory)
    : socket_(socket),
      readEvent_(singleRegistrationEventHandlerFactory->CreateEventHandler<SocketEventTypes::ReadEvent>()),
      errorEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ErrorEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<SocketEventTypes::ClosedEvent>()),
      destructionPromise_(futureFactory->CreatePromise<void>(PromiseName(*socket))),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

NotifyOnDestructionSocketDecorator::~NotifyOnDestructionSocketDecorator() {
    try {
        socket_->Close();
        auto guard = std::make_shared<UnrunGuard>(destructionPromise_);
        socket_->Dispatch([guard] { guard->promise->Resolve(); }, kDestructorDescription);
    } catch (const std::exception& e) {
        destructionPromise_->Fail(e.what());
    } catch (...) {
        destructionPromise_->Fail("Closing the socket failed");
    }
}

void NotifyOnDestructionSocketDecorator::Initialize() {
    const std::weak_ptr<NotifyOnDestructionSocketDecorator> weakSelf = shared_from_this();
    socket_->AddDisposable(socket_->RegisterReadEventHandler(
        SocketEventTypes::ReadEvent::CreateEventListener(&NotifyOnDestructionSocketDecorator::OnSocketRead, weakSelf)));
    socket_->AddDisposable(socket_->RegisterClosedEventHandler(SocketEventTypes::ClosedEvent::CreateEventListener(
        &NotifyOnDestructionSocketDecorator::OnSocketClosed, weakSelf)));
    socket_->AddDisposable(socket_->RegisterErrorEventHandler(SocketEventTypes::ErrorEvent::CreateEventListener(
        &NotifyOnDestructionSocketDecorator::OnSocketError, weakSelf)));
}

void NotifyOnDestructionSocketDecorator::OnSocketRead(
    const std::shared_ptr<ISocketReaderWriter>& /*reader*/, memory::Buffer2&& data,
    const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
    readEvent_->Trigger(shared_from_this(), std::move(data), addressPair);
}

void NotifyOnDestructionSocketDecorator::OnSocketClosed(const std::shared_ptr<ISocket>& /*socket*/) {
    closedEvent_->Trigger(shared_from_this());
}

void NotifyOnDestructionSocketDecorator::OnSocketError(const int& errorCode, const std::string& errorMessage,
                                                       const std::shared_ptr<ISocket>& /*socket*/) {
    errorEvent_->Trigger(errorCode, errorMessage, shared_from_this());
}

void NotifyOnDestructionSocketDecorator::Print(std::ostream* stream) const {
    *stream << "NotifyOnDestructionSocketDecorator[";
    socket_->Print(stream);
    *stream << "]";
}

void NotifyOnDestructionSocketDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    socket_->Dispatch(std::move(work), description);
}

void NotifyOnDestructionSocketDecorator::Post(std::function<void()>&& work, const char* description) {
    socket_->Post(std::move(work), description);
}

bool NotifyOnDestructionSocketDecorator::RunningInThisThread() const {
    return socket_->RunningInThisThread();
}

bool NotifyOnDestructionSocketDecorator::IsThreadSafe() const {
    return socket_->IsThreadSafe();
}

const void* NotifyOnDestructionSocketDecorator::GetDispatcherId() const {
    return socket_->GetDispatcherId();
}

const void* NotifyOnDestructionSocketDecorator::GetUnderlyingDispatcherId() const {
    return socket_->GetUnderlyingDispatcherId();
}

std::shared_ptr<environment::IoService> NotifyOnDestructionSocketDecorator::GetIoService() const {
    return socket_->GetIoService();
}

std::shared_ptr<IEndpoint> NotifyOnDestructionSocketDecorator::GetLocalEndpoint() const {
    return socket_->GetLocalEndpoint();
}

const SocketId& NotifyOnDestructionSocketDecorator::GetSocketId() const {
    return socket_->GetSocketId();
}

bool NotifyOnDestructionSocketDecorator::CanSendToAddress(const std::shared_ptr<IpAddress>& address) const {
    return socket_->CanSendToAddress(address);
}

void NotifyOnDestructionSocketDecorator::WriteData(const std::optional<std::shared_ptr<IpAddress>>& sourceAddress,
                                                   const std::shared_ptr<IpAddress>& address, Port port,
                                                   memory::Buffer2&& data, WriteHandlerType&& handler) {
    socket_->WriteData(sourceAddress, address, port, std::move(data), std::move(handler));
}

void NotifyOnDestructionSocketDecorator::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                                           std::vector<memory::Buffer2>&& buffers,
                                                           WriteMultipleHandlerType&& handler) {
    socket_->WriteMultipleData(address, port, std::move(buffers), std::move(handler));
}

void NotifyOnDestructionSocketDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionSocketDecorator::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    return readEvent_->AddListener(listener, "NotifyOnDestructionSocketDecorator");
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionSocketDecorator::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return errorEvent_->AddListener(listener, "NotifyOnDestructionSocketDecorator");
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionSocketDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, "NotifyOnDestructionSocketDecorator");
}

void NotifyOnDestructionSocketDecorator::Open() {
    socket_->Open();
}

void NotifyOnDestructionSocketDecorator::Close() {
    socket_->Close();
}

bool NotifyOnDestructionSocketDecorator::IsOpen() const {
    return socket_->IsOpen();
}

void NotifyOnDestructionSocketDecorator::StartReading() {
    socket_->StartReading();
}

void NotifyOnDestructionSocketDecorator::StopReading(const StopReadingHandlerType& handler) {
    socket_->StopReading(handler);
}

}  // namespace network
}  // namespace tavrin
