#include "Common/Threading/PromiseResolvedOrFailedNotifier.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Exceptions/CaughtException.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <utility>

namespace tavrin {
namespace threading {

PromiseResolvedOrFailedNotifier::PromiseResolvedOrFailedNotifier(
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory, std::shared_ptr<SettledEvent> settledEvent)
    : disposableFactory_(std::move(disposableFactory)), settledEvent_(std::move(settledEvent)) {}

std::unique_ptr<disposable::IDisposable> PromiseResolvedOrFailedNotifier::CallWhenResolvedOrFailed(
    const SettledEvent::InternalDelegateType& delegate) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!resolvedOrFailed_.load()) {
            return settledEvent_->AddListener(delegate, std::string());
        }
    }
    delegate();
    return std::make_unique<disposable::NullDisposable>();
}

void PromiseResolvedOrFailedNotifier::NotifyResolvedOrFailed() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        resolvedOrFailed_.store(true);
    }
    // Every registration made before the flag was set is in the event now; later ones run at once.
    settledEvent_->Trigger();
}

PromiseResolvedOrFailedNotifier::SettledEvent::InternalDelegateType
PromiseResolvedOrFailedNotifier::MakeContinuationListener(const std::weak_ptr<IFutureContinuation>& continuation) {
    return [continuation]() -> bool {
        static const auto logger = std::make_shared<logging::Logger>("", boost::none, false);
        const std::shared_ptr<IFutureContinuation> alive = continuation.lock();
        if (!alive) {
            return true;
        }
        try {
            alive->Invoke();
        } catch (...) {
            TAVRIN_LOG(logger, Error) << "Future continuation threw " << exceptions::CaughtException::Describe();
        }
        return true;
    };
}

}  // namespace threading
}  // namespace tavrin
