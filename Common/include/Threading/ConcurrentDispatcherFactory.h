#pragma once

#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include <memory>

namespace tavrin {
namespace threading {

// Passes every request on to its inner factory, except the one for a multi-threaded dispatcher,
// which it serves itself with a ConcurrentDispatcher (not started: its owner starts and stops it).
class ConcurrentDispatcherFactory : public IDispatcherFactory {
public:
    ConcurrentDispatcherFactory(std::shared_ptr<IDispatcherFactory> innerFactory,
                                std::shared_ptr<ThreadFactory> threadFactory);

    std::shared_ptr<IDispatcher> CreateProducerConsumerBasedDispatcher(size_t capacity, const std::string& name,
                                                                       ProducerConsumerOverflowPolicy policy,
                                                                       bool alwaysQueue) const override;
    std::shared_ptr<IDispatcher> CreateGuiThreadDispatcher() const override;
    std::shared_ptr<IDispatcherWithControls<IDispatcher>> CreateMultiThreadedDispatcher(
        size_t threadsCount, bool runInstantlyIfCalledOnDispatcherThread) const override;
    std::shared_ptr<WaitableDispatcher<IDispatcher>> CreateWaitableDispatcher(
        const std::shared_ptr<IDispatcher>& dispatcher) const override;
    std::shared_ptr<WaitableDispatcher<ThreadsafeDispatcher>> CreateWaitableDispatcher(
        const std::shared_ptr<ThreadsafeDispatcher>& dispatcher) const override;
    std::shared_ptr<IDispatcherWithDelay> CreateDispatcherWithDelay(
        const std::shared_ptr<IDispatcher>& dispatcher,
        const std::shared_ptr<network::ITimerFactory>& timerFactory) const override;
    std::shared_ptr<IDispatcherWithDelay> CreateDispatcherWithDelay(
        const std::shared_ptr<network::ITimerFactory>& timerFactory) const override;
    std::shared_ptr<IDispatcher> CreateCallingThreadDispatcher() const override;
    std::shared_ptr<ThreadsafeDispatcher> EnsureThreadSafety(
        const std::shared_ptr<IDispatcher>& dispatcher) const override;
    std::shared_ptr<ThreadsafeDispatcherWithDelay> EnsureThreadSafety(
        const std::shared_ptr<IDispatcherWithDelay>& dispatcher) const override;

private:
    const std::shared_ptr<IDispatcherFactory> innerFactory_;
    const std::shared_ptr<ThreadFactory> threadFactory_;
};

}  // namespace threading
}  // namespace tavrin
