#include "Network/NotifyOnDestructionSocketDecorator.h"

#include "Memory/Buffer2.h"
#include "Network/PromiseResolution.h"
#include "Threading/FutureFactory.h"

#include <utility>

namespace tavrin {
namespace network {

namespace {

constexpr const char* kResolveDescription =
    "virtual tavrin::network::NotifyOnDestructionSocketDecorator::~NotifyOnDestructionSocketDecorator()";

}  // namespace

std::shared_ptr<NotifyOnDestructionSocketDecorator>
NotifyOnDestructionSocketDecorator::CreateNotifyOnDestructionSocketDecorator(
    const std::shared_ptr<ISocket>& socket, const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& /*eventHandlerFactory*/,
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& /*singleRegistrationFactory*/) {
    return std::make_shared<NotifyOnDestructionSocketDecorator>(socket, futureFactory);
}

NotifyOnDestructionSocketDecorator::NotifyOnDestructionSocketDecorator(
    const std::shared_ptr<ISocket>& socket, const std::shared_ptr<threading::FutureFactory>& futureFactory)
    : socket_(socket),
      destructionPromise_(futureFactory->CreatePromise<void>(kPromiseName)),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

NotifyOnDestructionSocketDecorator::~NotifyOnDestructionSocketDecorator() {
    try {
        socket_->Close();
    } catch (...) {
        // The promise below must complete whatever the socket does.
    }
    auto resolver = std::make_shared<PromiseResolution>(std::move(destructionPromise_));
    try {
        socket_->Dispatch([resolver] { resolver->Resolve(); }, kResolveDescription);
    } catch (...) {
        resolver->Resolve();
    }
}

void NotifyOnDestructionSocketDecorator::Print(std::ostream* stream) const {
    *stream << "NotifyOnDestructionSocketDecorator[" << *socket_ << "]";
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

void NotifyOnDestructionSocketDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    socket_->AddDisposable(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionSocketDecorator::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    return socket_->RegisterReadEventHandler(listener);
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

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionSocketDecorator::RegisterErrorEventHandler(
    const ErrorListenerType& listener) {
    return socket_->RegisterErrorEventHandler(listener);
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionSocketDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return socket_->RegisterClosedEventHandler(listener);
}

void NotifyOnDestructionSocketDecorator::WriteMultipleData(const std::shared_ptr<IpAddress>& address, Port port,
                                                           std::vector<memory::Buffer2>&& buffers,
                                                           WriteMultipleHandlerType&& handler) {
    socket_->WriteMultipleData(address, port, std::move(buffers), std::move(handler));
}

}  // namespace network
}  // namespace tavrin
