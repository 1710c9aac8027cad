#pragma once

#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IDispatcherWithControls.h"
#include "Common/Threading/IDispatcherWithDelay.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {
namespace network {
class ITimerFactory;
}  // namespace network

namespace threading {

class ThreadsafeDispatcher;
class ThreadsafeDispatcherWithDelay;
template <typename TDispatcher>
class WaitableDispatcher;

// The one place where dispatchers are made.
class IDispatcherFactory {
public:
    virtual ~IDispatcherFactory() = default;

    // A dispatcher with one consumer thread named `name` + "-consumer" behind a queue of at most
    // `capacity` functions. With alwaysQueue false, Dispatch on the consumer thread runs inline.
    // Returns once the consumer thread runs.
    virtual std::shared_ptr<IDispatcher> CreateProducerConsumerBasedDispatcher(size_t capacity, const std::string& name,
                                                                               ProducerConsumerOverflowPolicy policy,
                                                                               bool alwaysQueue) const = 0;
    // Runs work on the application's main thread.
    virtual std::shared_ptr<IDispatcher> CreateGuiThreadDispatcher() const = 0;
    // A pool of worker threads over one I/O loop; its owner starts and stops it.
    virtual std::shared_ptr<IDispatcherWithControls<IDispatcher>> CreateMultiThreadedDispatcher(
        size_t threadsCount, bool runInstantlyIfCalledOnDispatcherThread) const = 0;
    virtual std::shared_ptr<WaitableDispatcher<IDispatcher>> CreateWaitableDispatcher(
        const std::shared_ptr<IDispatcher>& dispatcher) const = 0;
    virtual std::shared_ptr<WaitableDispatcher<ThreadsafeDispatcher>> CreateWaitableDispatcher(
        const std::shared_ptr<ThreadsafeDispatcher>& dispatcher) const = 0;
    virtual std::shared_ptr<IDispatcherWithDelay> CreateDispatcherWithDelay(
        const std::shared_ptr<IDispatcher>& dispatcher,
        const std::shared_ptr<network::ITimerFactory>& timerFactory) const = 0;
    // Delayed work runs directly on the thread of the timer that fires.
    virtual std::shared_ptr<IDispatcherWithDelay> CreateDispatcherWithDelay(
        const std::shared_ptr<network::ITimerFactory>& timerFactory) const = 0;
    // Runs work at once on the calling thread; one instance serves the process.
    virtual std::shared_ptr<IDispatcher> CreateCallingThreadDispatcher() const = 0;
    // Fails for a dispatcher whose IsThreadSafe() is false.
    virtual std::shared_ptr<ThreadsafeDispatcher> EnsureThreadSafety(
        const std::shared_ptr<IDispatcher>& dispatcher) const = 0;
    virtual std::shared_ptr<ThreadsafeDispatcherWithDelay> EnsureThreadSafety(
        const std::shared_ptr<IDispatcherWithDelay>& dispatcher) const = 0;
};

}  // namespace threading
}  // namespace tavrin
