#include "Common/Statistics/TimeSeriesRegistry.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace statistics {

TimeSeriesRegistry::TimeSeriesRegistry(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                       const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
                                           threadSafeDispatchingDisposableFactory)
    : dispatcher_(dispatcher),
      disposableFactory_(disposableFactory),
      threadSafeDispatchingDisposableFactory_(threadSafeDispatchingDisposableFactory) {
    timeSeries_.max_load_factor(1.0f);
}

std::unique_ptr<disposable::IDisposable> TimeSeriesRegistry::PutTimeSeries(
    const TimeSeriesLookupKey& key, const std::shared_ptr<ITimeSeries>& timeSeries) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // Taken first: a registry without an owner throws before it stores an entry nothing can remove.
    std::shared_ptr<TimeSeriesRegistry> self = shared_from_this();
    if (!timeSeries_.emplace(key, timeSeries).second) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add time series with key [" << key << "]");
        return nullptr;
    }
    auto removal =
        disposableFactory_->CreateAnyDisposable([self = std::move(self), key] { self->RemoveTimeSeries(key); });
    return threadSafeDispatchingDisposableFactory_->CreateThreadSafeDisposable(std::move(removal), dispatcher_);
}

bool TimeSeriesRegistry::TryGetTimeSeries(const TimeSeriesLookupKey& key,
                                          std::shared_ptr<ITimeSeries>* timeSeries) const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto found = timeSeries_.find(key);
    if (found == timeSeries_.end()) {
        return false;
    }
    *timeSeries = found->second;
    return true;
}

void TimeSeriesRegistry::RemoveTimeSeries(const TimeSeriesLookupKey& key) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const bool removed = timeSeries_.erase(key) > 0;
    TAVRIN_DEBUG_ASSERT(removed, "Unable to remove time series with key [" << key << "]");
}

}  // namespace statistics
}  // namespace tavrin
