/*
 * Wraps a disposable so that its disposal is handed to a dispatcher. The overload for a plain
 * dispatcher first gets a ThreadsafeDispatcher from the dispatcher factory, then calls the other
 * overload, which builds the decorator around the disposal function. That function holds its own
 * shares of the dispatcher and logger, so the result can outlive this factory.
 */
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"

#include "Common/Disposable/DisposableDecorator.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <utility>

namespace tavrin {
namespace threading {

ThreadSafeDispatchingDisposableFactory::ThreadSafeDispatchingDisposableFactory(
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const IDispatcherFactory> dispatcherFactory)
    : disposableFactory_(std::move(disposableFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      logger_(std::make_shared<logging::Logger>("", boost::none, false)) {}

std::unique_ptr<disposable::IDisposable> ThreadSafeDispatchingDisposableFactory::CreateThreadSafeDisposable(
    std::unique_ptr<disposable::IDisposable> disposable, const std::shared_ptr<IDispatcher>& dispatcher) const {
    return CreateThreadSafeDisposable(std::move(disposable), dispatcherFactory_->EnsureThreadSafety(dispatcher));
}

std::unique_ptr<disposable::IDisposable> ThreadSafeDispatchingDisposableFactory::CreateThreadSafeDisposable(
    std::unique_ptr<disposable::IDisposable> disposable,
    const std::shared_ptr<ThreadsafeDispatcher>& dispatcher) const {
    auto decorate = [dispatcher, logger = logger_](std::unique_ptr<disposable::IDisposable> inner) {
        // Work for the dispatcher is a std::function, which must be copyable, and a lambda owning
        // a unique_ptr is not; hence the shared pointer. This local share also keeps the
        // disposable alive until the try block is left, even if Dispatch throws.
        std::shared_ptr<disposable::IDisposable> shared(std::move(inner));
        // Runs inside a destructor when the decorator is dropped undisposed: a refusal of the
        // dispatcher must not escape. The inner disposable then ends here, on this thread.
        try {
            dispatcher->Dispatch([shared] { shared->Dispose(); }, __PRETTY_FUNCTION__);
        } catch (const std::exception& e) {
            TAVRIN_LOG(logger, Error) << "Unable to dispatch a disposal on [" << *dispatcher << "]: [" << e.what()
                                      << "]; disposing on the calling thread";
        }
    };
    return std::make_unique<disposable::DisposableDecorator>(std::move(decorate), std::move(disposable));
}

}  // namespace threading
}  // namespace tavrin
