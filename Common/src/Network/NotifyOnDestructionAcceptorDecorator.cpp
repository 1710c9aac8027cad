#include "Network/NotifyOnDestructionAcceptorDecorator.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Network/PromiseResolution.h"

#include <utility>

namespace tavrin {
namespace network {

namespace {

constexpr const char* kResolveDescription =
    "virtual tavrin::network::NotifyOnDestructionAcceptorDecorator::~NotifyOnDestructionAcceptorDecorator()";

}  // namespace

std::shared_ptr<NotifyOnDestructionAcceptorDecorator>
NotifyOnDestructionAcceptorDecorator::CreateNotifyOnDestructionAcceptorDecorator(
    const std::shared_ptr<IAcceptor>& acceptor, const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) {
    auto decorator =
        std::make_shared<NotifyOnDestructionAcceptorDecorator>(acceptor, futureFactory, eventHandlerFactory);
    decorator->Initialize();
    return decorator;
}

NotifyOnDestructionAcceptorDecorator::NotifyOnDestructionAcceptorDecorator(
    const std::shared_ptr<IAcceptor>& acceptor, const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : acceptor_(acceptor),
      acceptEvent_(eventHandlerFactory->CreateEventHandler<AcceptEvent>()),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      destructionPromise_(futureFactory->CreatePromise<void>(kPromiseName)),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

void NotifyOnDestructionAcceptorDecorator::Initialize() {
    const std::weak_ptr<NotifyOnDestructionAcceptorDecorator> weakSelf = weak_from_this();
    acceptor_->AddDisposable(acceptor_->RegisterClosedEventHandler(ClosedEvent::CreateEventListener(
        &NotifyOnDestructionAcceptorDecorator::OnAcceptorStopped, weakSelf, std::placeholders::_1)));
    acceptor_->AddDisposable(acceptor_->RegisterAcceptEventHandler(
        AcceptEvent::CreateEventListener(&NotifyOnDestructionAcceptorDecorator::OnAcceptorAcceptEvent, weakSelf,
                                         std::placeholders::_1, std::placeholders::_2, std::placeholders::_3)));
}

NotifyOnDestructionAcceptorDecorator::~NotifyOnDestructionAcceptorDecorator() {
    auto resolution = std::make_shared<PromiseResolution>(std::move(destructionPromise_));
    try {
        acceptor_->Close();
        acceptor_->Dispatch([resolution] { resolution->Resolve(); }, kResolveDescription);
    } catch (const std::exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Releasing acceptor [" << *acceptor_ << "] failed: " << exception.what());
    }
}

void NotifyOnDestructionAcceptorDecorator::Print(std::ostream* stream) const {
    *stream << "NotifyOnDestructionAcceptorDecorator[" << *acceptor_ << "]";
}

void NotifyOnDestructionAcceptorDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    acceptor_->Dispatch(std::move(work), description);
}

void NotifyOnDestructionAcceptorDecorator::Post(std::function<void()>&& work, const char* description) {
    acceptor_->Post(std::move(work), description);
}

bool NotifyOnDestructionAcceptorDecorator::RunningInThisThread() const {
    return acceptor_->RunningInThisThread();
}

bool NotifyOnDestructionAcceptorDecorator::IsThreadSafe() const {
    return acceptor_->IsThreadSafe();
}

const void* NotifyOnDestructionAcceptorDecorator::GetDispatcherId() const {
    return acceptor_->GetDispatcherId();
}

const void* NotifyOnDestructionAcceptorDecorator::GetUnderlyingDispatcherId() const {
    return acceptor_->GetUnderlyingDispatcherId();
}

void NotifyOnDestructionAcceptorDecorator::Close() {
    acceptor_->Close();
}

void NotifyOnDestructionAcceptorDecorator::StartAccepting() {
    acceptor_->StartAccepting();
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionAcceptorDecorator::RegisterAcceptEventHandler(
    const AcceptListenerType& listener) {
    return acceptEvent_->AddListener(listener, std::string());
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionAcceptorDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, std::string());
}

Port NotifyOnDestructionAcceptorDecorator::GetPort() const {
    return acceptor_->GetPort();
}

void NotifyOnDestructionAcceptorDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    acceptor_->AddDisposable(std::move(disposable));
}

std::shared_ptr<IAcceptor> NotifyOnDestructionAcceptorDecorator::Unwrap() {
    return acceptor_->Unwrap();
}

void NotifyOnDestructionAcceptorDecorator::OnAcceptorStopped(const std::shared_ptr<IAcceptor>& /*acceptor*/) {
    closedEvent_->Trigger(shared_from_this());
}

void NotifyOnDestructionAcceptorDecorator::OnAcceptorAcceptEvent(const int& errorCode, const std::string& errorMessage,
                                                                 const std::shared_ptr<ISocket>& socket) {
    acceptEvent_->Trigger(errorCode, errorMessage, socket);
}

}  // namespace network
}  // namespace tavrin
