/*
 * Hands out dispatchers behind shared pointers. Some methods supply a place to run work, while
 * others take an existing dispatcher and return a waitable, delayed or thread-safe form of it. The
 * collaborators given at construction stay fixed for the factory's life, so the const creation
 * methods need no lock to read them. An instance must already be owned by a shared_ptr when
 * shared_from_this is called on it, otherwise that call throws std::bad_weak_ptr.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include <memory>

namespace tavrin {
namespace threading {

// Makes every kind of dispatcher except the multi-threaded one, which it refuses (the
// ConcurrentDispatcherFactory over it makes those). Immutable; any thread may use it.
class DispatcherFactory : public IDispatcherFactory, public std::enable_shared_from_this<DispatcherFactory> {
public:
    DispatcherFactory(std::shared_ptr<ThreadFactory> threadFactory,
                      std::shared_ptr<ProducerConsumerThreadFactory> producerConsumerThreadFactory,
                      std::shared_ptr<const FutureFactory> futureFactory,
                      std::shared_ptr<const disposable::DisposableFactory> disposableFactory);

    // The policy arrives here as a run-time value, whereas the private overload takes it as a
    // type.
    std::shared_ptr<IDispatcher> CreateProducerConsumerBasedDispatcher(size_t capacity, const std::string& name,
                                                                       ProducerConsumerOverflowPolicy policy,
                                                                       bool alwaysQueue) const override;
    std::shared_ptr<IDispatcher> CreateGuiThreadDispatcher() const override;
    // Must be overridden even though it refuses: the interface declares it pure, and the class
    // would otherwise be abstract.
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
    // Overloads are chosen by the pointer's static type: a shared_ptr<IDispatcher> loses the delay
    // interface even if its object has one.
    std::shared_ptr<ThreadsafeDispatcherWithDelay> EnsureThreadSafety(
        const std::shared_ptr<IDispatcherWithDelay>& dispatcher) const override;

private:
    // OverflowPolicy appears in no parameter, so it cannot be deduced and each call must name it
    // explicitly.
    template <typename OverflowPolicy>
    std::shared_ptr<IDispatcher> CreateProducerConsumerBasedDispatcher(size_t capacity, const std::string& name,
                                                                       bool alwaysQueue) const;

    // Const fixes the pointer, not the factory behind it, which const methods may still modify.
    const std::shared_ptr<ThreadFactory> threadFactory_;
    const std::shared_ptr<ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const FutureFactory> futureFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace threading
}  // namespace tavrin
