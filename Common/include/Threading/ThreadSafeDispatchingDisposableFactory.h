#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace threading {

// Turns a disposable into one whose disposal runs on a given serial dispatcher, whatever thread
// disposes it: disposing from another thread returns without waiting for it.
class ThreadSafeDispatchingDisposableFactory {
public:
    ThreadSafeDispatchingDisposableFactory(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                           std::shared_ptr<const IDispatcherFactory> dispatcherFactory);

    // Fails when the dispatcher's IsThreadSafe() is false.
    std::unique_ptr<disposable::IDisposable> CreateThreadSafeDisposable(
        std::unique_ptr<disposable::IDisposable> disposable, const std::shared_ptr<IDispatcher>& dispatcher) const;
    std::unique_ptr<disposable::IDisposable> CreateThreadSafeDisposable(
        std::unique_ptr<disposable::IDisposable> disposable,
        const std::shared_ptr<ThreadsafeDispatcher>& dispatcher) const;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace threading
}  // namespace tavrin
