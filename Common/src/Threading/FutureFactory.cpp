#include "Common/Threading/FutureFactory.h"

#include "Common/Threading/CountingFutureContinuation.h"

#include <atomic>

namespace tavrin {
namespace threading {

FutureFactory::FutureFactory(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                             std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
                             std::shared_ptr<const environment::ITimeProvider> timeProvider)
    : aggregateFutureUtilities_(std::make_shared<AggregateFutureUtilities>(timeProvider)),
      disposableFactory_(std::move(disposableFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      timeProvider_(std::move(timeProvider)) {}

std::vector<std::shared_ptr<IFutureContinuation>> FutureFactory::CreateCountingContinuations(
    std::size_t count, const std::shared_ptr<IFutureContinuation>& continuation) const {
    auto counter = std::make_shared<std::atomic<uint64_t>>(count);
    const std::weak_ptr<IFutureContinuation> target = continuation;
    std::vector<std::shared_ptr<IFutureContinuation>> continuations;
    continuations.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        continuations.push_back(std::make_shared<CountingFutureContinuation>(counter, target));
    }
    return continuations;
}

}  // namespace threading
}  // namespace tavrin
