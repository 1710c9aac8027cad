#include "Common/Threading/ConcurrentDispatcherFactory.h"

#include "Common/Environment/WorkFactory.h"
#include "Common/Logging/Logger.h"
#include "Threading/ConcurrentDispatcher.h"

#include <utility>

namespace tavrin {
namespace threading {

ConcurrentDispatcherFactory::ConcurrentDispatcherFactory(std::shared_ptr<IDispatcherFactory> innerFactory,
                                                         std::shared_ptr<ThreadFactory> threadFactory)
    : innerFactory_(std::move(innerFactory)), threadFactory_(std::move(threadFactory)) {}

std::shared_ptr<IDispatcher> ConcurrentDispatcherFactory::CreateProducerConsumerBasedDispatcher(
    size_t capacity, const std::string& name, ProducerConsumerOverflowPolicy policy, bool alwaysQueue) const {
    return innerFactory_->CreateProducerConsumerBasedDispatcher(capacity, name, policy, alwaysQueue);
}

std::shared_ptr<IDispatcher> ConcurrentDispatcherFactory::CreateGuiThreadDispatcher() const {
    return innerFactory_->CreateGuiThreadDispatcher();
}

std::shared_ptr<IDispatcherWithControls<IDispatcher>> ConcurrentDispatcherFactory::CreateMultiThreadedDispatcher(
    size_t threadsCount, bool runInstantlyIfCalledOnDispatcherThread) const {
    auto workFactory = std::make_shared<const environment::WorkFactory>();
    auto logger = std::make_shared<logging::Logger>("", boost::none, false);
    return std::make_shared<ConcurrentDispatcher>(threadsCount, runInstantlyIfCalledOnDispatcherThread,
                                                  std::move(workFactory), threadFactory_, std::move(logger));
}

std::shared_ptr<WaitableDispatcher<IDispatcher>> ConcurrentDispatcherFactory::CreateWaitableDispatcher(
    const std::shared_ptr<IDispatcher>& dispatcher) const {
    return innerFactory_->CreateWaitableDispatcher(dispatcher);
}

std::shared_ptr<WaitableDispatcher<ThreadsafeDispatcher>> ConcurrentDispatcherFactory::CreateWaitableDispatcher(
    const std::shared_ptr<ThreadsafeDispatcher>& dispatcher) const {
    return innerFactory_->CreateWaitableDispatcher(dispatcher);
}

std::shared_ptr<IDispatcherWithDelay> ConcurrentDispatcherFactory::CreateDispatcherWithDelay(
    const std::shared_ptr<IDispatcher>& dispatcher, const std::shared_ptr<network::ITimerFactory>& timerFactory) const {
    return innerFactory_->CreateDispatcherWithDelay(dispatcher, timerFactory);
}

std::shared_ptr<IDispatcherWithDelay> ConcurrentDispatcherFactory::CreateDispatcherWithDelay(
    const std::shared_ptr<network::ITimerFactory>& timerFactory) const {
    return innerFactory_->CreateDispatcherWithDelay(timerFactory);
}

std::shared_ptr<IDispatcher> ConcurrentDispatcherFactory::CreateCallingThreadDispatcher() const {
    return innerFactory_->CreateCallingThreadDispatcher();
}

std::shared_ptr<ThreadsafeDispatcher> ConcurrentDispatcherFactory::EnsureThreadSafety(
    const std::shared_ptr<IDispatcher>& dispatcher) const {
    return innerFactory_->EnsureThreadSafety(dispatcher);
}

std::shared_ptr<ThreadsafeDispatcherWithDelay> ConcurrentDispatcherFactory::EnsureThreadSafety(
    const std::shared_ptr<IDispatcherWithDelay>& dispatcher) const {
    return innerFactory_->EnsureThreadSafety(dispatcher);
}

}  // namespace threading
}  // namespace tavrin
