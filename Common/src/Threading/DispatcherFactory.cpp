#include "Common/Threading/DispatcherFactory.h"

#include "Common/System/Checks.h"
#include "Common/Threading/DispatcherWithDelay.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Threading/Apple/MainQueueDispatcher.h"
#include "Threading/CallingThreadDispatcher.h"
#include "Threading/ProducerConsumerThreadDispatch.h"

#include <utility>

namespace tavrin {
namespace threading {
namespace {

// One calling-thread dispatcher serves the process.
const std::shared_ptr<IDispatcher> callingThreadDispatcher = std::make_shared<CallingThreadDispatcher>();

}  // namespace

DispatcherFactory::DispatcherFactory(std::shared_ptr<ThreadFactory> threadFactory,
                                     std::shared_ptr<ProducerConsumerThreadFactory> producerConsumerThreadFactory,
                                     std::shared_ptr<const FutureFactory> futureFactory,
                                     std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
    : threadFactory_(std::move(threadFactory)),
      producerConsumerThreadFactory_(std::move(producerConsumerThreadFactory)),
      futureFactory_(std::move(futureFactory)),
      disposableFactory_(std::move(disposableFactory)) {}

std::shared_ptr<IDispatcher> DispatcherFactory::CreateProducerConsumerBasedDispatcher(
    size_t capacity, const std::string& name, ProducerConsumerOverflowPolicy policy, bool alwaysQueue) const {
    switch (policy) {
        case ProducerConsumerOverflowPolicy::DropLatest:
            return CreateProducerConsumerBasedDispatcher<ProducerConsumerThreadPolicies::OnOverflowDropLatest>(
                capacity, name, alwaysQueue);
        case ProducerConsumerOverflowPolicy::DropEarliest:
            return CreateProducerConsumerBasedDispatcher<ProducerConsumerThreadPolicies::OnOverflowDropEarliest>(
                capacity, name, alwaysQueue);
        case ProducerConsumerOverflowPolicy::Fail:
            return CreateProducerConsumerBasedDispatcher<ProducerConsumerThreadPolicies::OnOverflowFail>(capacity, name,
                                                                                                         alwaysQueue);
    }
    TAVRIN_FAIL("Unknown overflow policy [" << policy << "]");
}

template <typename OverflowPolicy>
std::shared_ptr<IDispatcher> DispatcherFactory::CreateProducerConsumerBasedDispatcher(size_t capacity,
                                                                                      const std::string& name,
                                                                                      bool alwaysQueue) const {
    using Dispatch = ProducerConsumerThreadDispatch<OverflowPolicy>;
    constexpr size_t kMaxMsgToConsumeAtOnce = 1;
    auto producerConsumerThread = producerConsumerThreadFactory_->CreateProducerConsumerThread<std::function<void()>>(
        name, std::make_shared<typename Dispatch::Container>(capacity), kMaxMsgToConsumeAtOnce);
    return std::make_shared<Dispatch>(std::move(producerConsumerThread), futureFactory_, alwaysQueue);
}

std::shared_ptr<IDispatcher> DispatcherFactory::CreateGuiThreadDispatcher() const {
    return std::make_shared<apple::MainQueueDispatcher>();
}

std::shared_ptr<IDispatcherWithControls<IDispatcher>> DispatcherFactory::CreateMultiThreadedDispatcher(
    size_t /*threadsCount*/, bool /*runInstantlyIfCalledOnDispatcherThread*/) const {
    TAVRIN_FAIL("Multithreaded dispatchers are not supported");
}

std::shared_ptr<WaitableDispatcher<IDispatcher>> DispatcherFactory::CreateWaitableDispatcher(
    const std::shared_ptr<IDispatcher>& dispatcher) const {
    return std::make_shared<WaitableDispatcher<IDispatcher>>(dispatcher, futureFactory_);
}

std::shared_ptr<WaitableDispatcher<ThreadsafeDispatcher>> DispatcherFactory::CreateWaitableDispatcher(
    const std::shared_ptr<ThreadsafeDispatcher>& dispatcher) const {
    return std::make_shared<WaitableDispatcher<ThreadsafeDispatcher>>(dispatcher, futureFactory_);
}

std::shared_ptr<IDispatcherWithDelay> DispatcherFactory::CreateDispatcherWithDelay(
    const std::shared_ptr<IDispatcher>& dispatcher, const std::shared_ptr<network::ITimerFactory>& timerFactory) const {
    return std::make_shared<DispatcherWithDelay>(dispatcher, disposableFactory_, timerFactory);
}

std::shared_ptr<IDispatcherWithDelay> DispatcherFactory::CreateDispatcherWithDelay(
    const std::shared_ptr<network::ITimerFactory>& timerFactory) const {
    return CreateDispatcherWithDelay(callingThreadDispatcher, timerFactory);
}

std::shared_ptr<IDispatcher> DispatcherFactory::CreateCallingThreadDispatcher() const {
    return callingThreadDispatcher;
}

std::shared_ptr<ThreadsafeDispatcher> DispatcherFactory::EnsureThreadSafety(
    const std::shared_ptr<IDispatcher>& dispatcher) const {
    return std::make_shared<ThreadsafeDispatcher>(dispatcher);
}

std::shared_ptr<ThreadsafeDispatcherWithDelay> DispatcherFactory::EnsureThreadSafety(
    const std::shared_ptr<IDispatcherWithDelay>& dispatcher) const {
    return std::make_shared<ThreadsafeDispatcherWithDelay>(dispatcher);
}

}  // namespace threading
}  // namespace tavrin
