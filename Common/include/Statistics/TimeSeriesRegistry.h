#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace statistics {

// Time series by key. Confined to one thread; the handles of registrations may be released on any
// thread, the removal then runs on the registry's dispatcher.
class TimeSeriesRegistry : public std::enable_shared_from_this<TimeSeriesRegistry> {
public:
    TimeSeriesRegistry(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                       const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
                           threadSafeDispatchingDisposableFactory);

    // Registers the series; disposing or destroying the handle removes it again. A key that is
    // already registered is reported and refused: the handle is then empty, so that nothing but
    // the first registration's own handle can remove the entry.
    std::unique_ptr<disposable::IDisposable> PutTimeSeries(const TimeSeriesLookupKey& key,
                                                           const std::shared_ptr<ITimeSeries>& timeSeries);

    bool TryGetTimeSeries(const TimeSeriesLookupKey& key, std::shared_ptr<ITimeSeries>* timeSeries) const;

    void RemoveTimeSeries(const TimeSeriesLookupKey& key);

private:
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>
        threadSafeDispatchingDisposableFactory_;
    threading::ThreadAsserter threadAsserter_;
    std::unordered_map<TimeSeriesLookupKey, std::shared_ptr<ITimeSeries>, TimeSeriesLookupKeyHash,
                       TimeSeriesLookupKeyEqual>
        timeSeries_;
};

}  // namespace statistics
}  // namespace tavrin
