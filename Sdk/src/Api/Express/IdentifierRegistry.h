#pragma once

#include "Sdk/Common/RequestStatus.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/IObservable.h"

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {
namespace express {

// Identifiers with the moment each was registered, and how long, summed over all of them, they have been
// kept. Safe to use from several threads. Must be owned by a shared pointer.
class IdentifierRegistry : public std::enable_shared_from_this<IdentifierRegistry> {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    struct Record {
        std::string identifier;
        TimePoint insertionTime;
    };

    IdentifierRegistry(std::shared_ptr<const environment::ITimeProvider> clock,
                       std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                       std::shared_ptr<const observable::ObservableFactory> observableFactory,
                       std::shared_ptr<network::ITimerFactory> timerFactory);

    // False, with the first insertion time kept, when the identifier is present already.
    bool TryInsert(const std::string& identifier);
    bool TryRemove(const std::string& identifier);
    bool Contains(const std::string& identifier) const;
    // Removes the records older than the age; returns how many.
    uint64_t ClearRecordsOlderThan(const std::chrono::milliseconds& maximumAge);
    uint64_t ClearAll();
    // The sum of the records' ages in whole milliseconds; nothing when there is no record.
    boost::optional<std::chrono::milliseconds> TryGetCumulativeRetentionAge() const;
    // Once the cumulative retention age reaches the threshold: that age, then completion. Completes without
    // a value for an empty registry. The value may fall a few milliseconds short of the threshold: the wait
    // is rounded down.
    std::shared_ptr<observable::IObservable<std::chrono::milliseconds, tavrin::common::RequestStatus>>
    CumulativeRetentionAgeIsBiggerThan(const std::chrono::milliseconds& threshold) const;

private:
    using Records = boost::multi_index_container<
        Record,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<std::string>,
                                               boost::multi_index::member<Record, std::string, &Record::identifier>>,
            boost::multi_index::ordered_non_unique<
                boost::multi_index::tag<TimePoint>,
                boost::multi_index::member<Record, TimePoint, &Record::insertionTime>>>>;

    // The caller holds the mutex.
    std::chrono::milliseconds GetCumulativeRetentionAge(const TimePoint& now) const;
    // The wait until the sum reaches the threshold, or zero when it has; the caller holds the mutex.
    std::chrono::milliseconds GetRemainingWait(const std::chrono::milliseconds& threshold) const;

    const std::shared_ptr<const environment::ITimeProvider> clock_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<event::EventHandler<>> changed_;
    mutable std::mutex mutex_;
    Records records_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
