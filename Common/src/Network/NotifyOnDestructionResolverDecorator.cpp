#include "Network/NotifyOnDestructionResolverDecorator.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Network/PromiseResolution.h"

#include <utility>

namespace tavrin {
namespace network {

namespace {

constexpr const char* kResolveDescription =
    "virtual tavrin::network::NotifyOnDestructionResolverDecorator::~NotifyOnDestructionResolverDecorator()";

}  // namespace

std::shared_ptr<NotifyOnDestructionResolverDecorator>
NotifyOnDestructionResolverDecorator::CreateNotifyOnDestructionResolverDecorator(
    const std::shared_ptr<IResolver>& resolver, const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) {
    auto decorator =
        std::make_shared<NotifyOnDestructionResolverDecorator>(resolver, futureFactory, eventHandlerFactory);
    decorator->Initialize();
    return decorator;
}

NotifyOnDestructionResolverDecorator::NotifyOnDestructionResolverDecorator(
    const std::shared_ptr<IResolver>& resolver, const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : resolver_(resolver),
      closedEvent_(eventHandlerFactory->CreateEventHandler<ClosedEvent>()),
      destructionPromise_(futureFactory->CreatePromise<void>(kPromiseName)),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

void NotifyOnDestructionResolverDecorator::Initialize() {
    auto listener = ClosedEvent::CreateEventListener(&NotifyOnDestructionResolverDecorator::OnResolverStopped,
                                                     weak_from_this(), std::placeholders::_1);
    resolver_->AddDisposable(resolver_->RegisterClosedEventHandler(listener));
}

NotifyOnDestructionResolverDecorator::~NotifyOnDestructionResolverDecorator() {
    auto resolution = std::make_shared<PromiseResolution>(std::move(destructionPromise_));
    try {
        const auto resolverGone = resolver_->GetDestructionFuture();
        resolver_->Close();
        if (resolverGone->WaitFor(kDestructionWait) != threading::FutureStatus::Ready) {
            TAVRIN_DEBUG_ASSERT(false, "It took longer than 15 seconds for resolver to stop");
        }
        resolver_->Dispatch([resolution] { resolution->Resolve(); }, kResolveDescription);
    } catch (const std::exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Releasing resolver [" << *resolver_ << "] failed: " << exception.what());
    }
}

void NotifyOnDestructionResolverDecorator::Print(std::ostream* stream) const {
    *stream << "NotifyOnDestructionResolverDecorator[" << *resolver_ << "]";
}

void NotifyOnDestructionResolverDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    resolver_->Dispatch(std::move(work), description);
}

void NotifyOnDestructionResolverDecorator::Post(std::function<void()>&& work, const char* description) {
    resolver_->Post(std::move(work), description);
}

bool NotifyOnDestructionResolverDecorator::RunningInThisThread() const {
    return resolver_->RunningInThisThread();
}

bool NotifyOnDestructionResolverDecorator::IsThreadSafe() const {
    return resolver_->IsThreadSafe();
}

const void* NotifyOnDestructionResolverDecorator::GetDispatcherId() const {
    return resolver_->GetDispatcherId();
}

const void* NotifyOnDestructionResolverDecorator::GetUnderlyingDispatcherId() const {
    return resolver_->GetUnderlyingDispatcherId();
}

void NotifyOnDestructionResolverDecorator::Resolve(const std::string& hostName,
                                                   const std::chrono::microseconds& timeout,
                                                   const SuccessCallbackType& onSuccess,
                                                   const ErrorCallbackType& onError) {
    resolver_->Resolve(hostName, timeout, onSuccess, onError);
}

void NotifyOnDestructionResolverDecorator::Close() {
    resolver_->Close();
}

std::shared_ptr<threading::IFuture<void>> NotifyOnDestructionResolverDecorator::Stop() {
    return resolver_->Stop();
}

void NotifyOnDestructionResolverDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    resolver_->AddDisposable(std::move(disposable));
}

std::shared_ptr<IResolver> NotifyOnDestructionResolverDecorator::Unwrap() {
    return resolver_->Unwrap();
}

std::shared_ptr<threading::IFuture<void>> NotifyOnDestructionResolverDecorator::GetDestructionFuture() const {
    return destructionFuture_;
}

std::unique_ptr<disposable::IDisposable> NotifyOnDestructionResolverDecorator::RegisterClosedEventHandler(
    const ClosedListenerType& listener) {
    return closedEvent_->AddListener(listener, std::string());
}

void NotifyOnDestructionResolverDecorator::OnResolverStopped(const std::shared_ptr<IResolver>& /*resolver*/) {
    closedEvent_->Trigger(shared_from_this());
}

}  // namespace network
}  // namespace tavrin
