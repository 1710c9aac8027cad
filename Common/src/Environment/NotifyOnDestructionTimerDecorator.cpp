#include "Environment/NotifyOnDestructionTimerDecorator.h"

#include "Common/Threading/FutureFactory.h"

namespace tavrin {
namespace environment {

namespace {

constexpr const char* kResolveDescription =
    "virtual tavrin::environment::NotifyOnDestructionTimerDecorator::~NotifyOnDestructionTimerDecorator()";

// Resolves the promise when run, and also when the dispatcher drops the work without running it
// (a stopped loop refuses work; a destroyed loop discards its queue), so that no one waits for a
// destruction that has already happened.
class ResolveOnRunOrDrop {
public:
    explicit ResolveOnRunOrDrop(std::shared_ptr<threading::IPromise<void>> promise) : promise_(std::move(promise)) {}
    ResolveOnRunOrDrop(const ResolveOnRunOrDrop&) = delete;
    ResolveOnRunOrDrop& operator=(const ResolveOnRunOrDrop&) = delete;
    ~ResolveOnRunOrDrop() { Resolve(); }

    void Resolve() {
        if (auto promise = std::move(promise_)) {
            promise->Resolve();
        }
    }

private:
    std::shared_ptr<threading::IPromise<void>> promise_;
};

}  // namespace

NotifyOnDestructionTimerDecorator::NotifyOnDestructionTimerDecorator(
    const std::shared_ptr<ITimer>& timer, const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : timer_(timer),
      destructionPromise_(futureFactory->CreatePromise<void>(kPromiseName)),
      destructionFuture_(destructionPromise_->GetFuture()->Share()) {}

NotifyOnDestructionTimerDecorator::~NotifyOnDestructionTimerDecorator() {
    timer_->Stop();
    auto resolver = std::make_shared<ResolveOnRunOrDrop>(std::move(destructionPromise_));
    timer_->Dispatch([resolver] { resolver->Resolve(); }, kResolveDescription);
}

void NotifyOnDestructionTimerDecorator::Print(std::ostream* stream) const {
    *stream << "NotifyOnDestructionTimerDecorator[" << *timer_ << "]";
}

void NotifyOnDestructionTimerDecorator::Dispatch(std::function<void()>&& work, const char* description) {
    timer_->Dispatch(std::move(work), description);
}

void NotifyOnDestructionTimerDecorator::Post(std::function<void()>&& work, const char* description) {
    timer_->Post(std::move(work), description);
}

bool NotifyOnDestructionTimerDecorator::RunningInThisThread() const {
    return timer_->RunningInThisThread();
}

bool NotifyOnDestructionTimerDecorator::IsThreadSafe() const {
    return timer_->IsThreadSafe();
}

const void* NotifyOnDestructionTimerDecorator::GetDispatcherId() const {
    return timer_->GetDispatcherId();
}

const void* NotifyOnDestructionTimerDecorator::GetUnderlyingDispatcherId() const {
    return timer_->GetUnderlyingDispatcherId();
}

void NotifyOnDestructionTimerDecorator::Stop() {
    timer_->Stop();
}

void NotifyOnDestructionTimerDecorator::Start() {
    timer_->Start();
}

void NotifyOnDestructionTimerDecorator::Restart() {
    timer_->Restart();
}

void NotifyOnDestructionTimerDecorator::SetRepeatInterval(const std::chrono::microseconds& interval) {
    timer_->SetRepeatInterval(interval);
}

void NotifyOnDestructionTimerDecorator::SetInitialTimeout(const std::chrono::microseconds& timeout) {
    timer_->SetInitialTimeout(timeout);
}

void NotifyOnDestructionTimerDecorator::RegisterTimeoutHandler(const TimeoutHandlerType& handler) {
    timer_->RegisterTimeoutHandler([weak = std::weak_ptr<NotifyOnDestructionTimerDecorator>(shared_from_this()),
                                    handler](const std::shared_ptr<ITimer>&) {
        auto self = weak.lock();
        if (self && handler) {
            handler(self);
        }
    });
}

void NotifyOnDestructionTimerDecorator::RegisterErrorHandler(const ErrorHandlerType& handler) {
    timer_->RegisterErrorHandler([weak = std::weak_ptr<NotifyOnDestructionTimerDecorator>(shared_from_this()), handler](
                                     int errorCode, const std::string& message, const std::shared_ptr<ITimer>&) {
        auto self = weak.lock();
        if (self && handler) {
            handler(errorCode, message, self);
        }
    });
}

void NotifyOnDestructionTimerDecorator::RegisterStoppedHandler(const StoppedHandlerType& handler) {
    timer_->RegisterStoppedHandler([weak = std::weak_ptr<NotifyOnDestructionTimerDecorator>(shared_from_this()),
                                    handler](const std::shared_ptr<ITimer>&) {
        auto self = weak.lock();
        if (self && handler) {
            handler(self);
        }
    });
}

bool NotifyOnDestructionTimerDecorator::IsStopped() const {
    return timer_->IsStopped();
}

void NotifyOnDestructionTimerDecorator::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    timer_->AddDisposable(std::move(disposable));
}

std::shared_ptr<ITimer> NotifyOnDestructionTimerDecorator::Unwrap() {
    return timer_->Unwrap();
}

}  // namespace environment
}  // namespace tavrin
