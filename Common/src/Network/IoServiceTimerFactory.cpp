#include "Network/IoServiceTimerFactory.h"

#include "Common/Environment/TimerFactory.h"
#include "Environment/IoService.h"

namespace tavrin {
namespace network {

IoServiceTimerFactory::IoServiceTimerFactory(std::shared_ptr<const environment::TimerFactory> timerFactory,
                                             std::shared_ptr<environment::IoService> ioService)
    : timerFactory_(std::move(timerFactory)), ioService_(std::move(ioService)) {}

std::shared_ptr<environment::ITimer> IoServiceTimerFactory::CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                                        const std::chrono::microseconds& repeatTimeout,
                                                                        const char* description) {
    return timerFactory_->CreateTimer(ioService_, initialTimeout, repeatTimeout, description);
}

std::shared_ptr<environment::ITimer> IoServiceTimerFactory::CreateTimer(const std::chrono::microseconds& timeout,
                                                                        const char* description) {
    return timerFactory_->CreateTimer(ioService_, timeout, description);
}

void IoServiceTimerFactory::Print(std::ostream* stream) const {
    *stream << "IoServiceTimerFactory[" << *ioService_ << "]";
}

void IoServiceTimerFactory::Dispatch(std::function<void()>&& work, const char* description) {
    ioService_->Dispatch(std::move(work), description);
}

void IoServiceTimerFactory::Post(std::function<void()>&& work, const char* description) {
    ioService_->Post(std::move(work), description);
}

bool IoServiceTimerFactory::RunningInThisThread() const {
    return ioService_->RunningInThisThread();
}

bool IoServiceTimerFactory::IsThreadSafe() const {
    return ioService_->IsThreadSafe();
}

const void* IoServiceTimerFactory::GetDispatcherId() const {
    return ioService_->GetDispatcherId();
}

const void* IoServiceTimerFactory::GetUnderlyingDispatcherId() const {
    return ioService_->GetUnderlyingDispatcherId();
}

}  // namespace network
}  // namespace tavrin
