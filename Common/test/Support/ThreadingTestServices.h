/*
 * Builds the chain of factories that threading code needs, with a signal catcher that counts
 * instead of handling signals. Each service is a default member initializer that takes the
 * services above it, so creating the struct wires the whole graph. Functions that reach the
 * catcher through the thread factory run normally and leave a count that a test can read.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace test {

// Counts the functions run through it and runs them, as the process-wide signal catcher does
// without changing any signal mask.
class CountingSignalCatcher : public exceptions::ISignalCatcher {
public:
    void Initialize(const std::shared_ptr<exceptions::IStackTraceProvider>&,
                    const std::shared_ptr<exceptions::IExceptionPrinter>&,
                    const std::shared_ptr<logging::Logger>&) override {}
    void Destroy() override {}
    void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const exceptions::SignalType&, const std::string&)>&) override {}
    bool TestSignalCalledFlag(long long*) const override { return false; }
    // The count rises before the function runs, so the function sees its own run included and a
    // run that throws is counted too. The exception passes on to the caller.
    void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) override {
        ++runs;
        function();
    }
    void TriggerStackDumpOnThread(const threading::Thread&) const override {}

    std::atomic<int> runs{0};
};

// The shared services that threading objects are built from, as the SDK context makes them.
struct ThreadingTestServices {
    // Members are initialized in the order of their declaration. Moving one above a member it uses
    // would pass on a pointer that is not yet constructed.
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory =
        std::make_shared<const event::EventHandlerFactory>(disposableFactory);
    // Held as its concrete type, so that tests can read the count of runs.
    std::shared_ptr<CountingSignalCatcher> signalCatcher = std::make_shared<CountingSignalCatcher>();
    // Only the signal catcher is supplied; the other two arguments are null.
    std::shared_ptr<threading::ThreadFactory> threadFactory =
        std::make_shared<threading::ThreadFactory>(nullptr, signalCatcher, nullptr);
    std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory =
        std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory, eventHandlerFactory);
    // The time provider belongs to the future factory alone: the struct keeps no handle through
    // which a test could move its time.
    std::shared_ptr<threading::FutureFactory> futureFactory = std::make_shared<threading::FutureFactory>(
        disposableFactory, eventHandlerFactory, std::make_shared<environment::TimeProvider>());
    std::shared_ptr<threading::DispatcherFactory> dispatcherFactory = std::make_shared<threading::DispatcherFactory>(
        threadFactory, producerConsumerThreadFactory, futureFactory, disposableFactory);
    // Comes last because it needs the dispatcher factory, which in turn depends on the four
    // services passed to it above.
    std::shared_ptr<threading::ConcurrentDispatcherFactory> concurrentDispatcherFactory =
        std::make_shared<threading::ConcurrentDispatcherFactory>(dispatcherFactory, threadFactory);
};

}  // namespace test
}  // namespace tavrin
