/*
 * Each factory method wraps a source in one operator object and returns it as an IObservable,
 * handing over the disposable factory and a shared pointer to these utilities. None of them
 * subscribes to the source; they only build the next link of a chain. FlatMapLatest builds two
 * links, a Map whose output feeds an ObservableObservable. The one piece of state that can change
 * is the timer factory, which Initialize stores and DelaySubscription reads, possibly on different
 * threads.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// The names are enough here: the factory methods are templates, so the operator classes must be
// complete when a method is instantiated, not when it is parsed. Their headers are included at the
// bottom, once ObservableUtilities itself is complete.
template <typename Predicate, typename ObservableType, typename ErrorType>
class FilteredObservable;
template <typename ValueMapper, typename ErrorMapper, typename InputType, typename OutputType, typename InputErrorType,
          typename OutputErrorType>
class MappedObservable;
template <typename ObservableType, typename ErrorType>
class TakeObservable;
template <typename ObservableType, typename ErrorType>
class ObservableObservable;
template <typename ObservableType, typename ErrorType>
class ObserveOnObservable;
template <typename ObservableType, typename ErrorType>
class SubscribeOnObservable;
template <typename ObservableType, typename ErrorType>
class DelaySubscriptionObservable;

// Builds the operator observables behind the members of IObservable; every observable returns the utilities
// it was made with, so that operators chained on it use the same ones. Made once, owned by a shared pointer.
class ObservableUtilities : public std::enable_shared_from_this<ObservableUtilities> {
public:
    explicit ObservableUtilities(std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : disposableFactory_(std::move(disposableFactory)) {}

    ObservableUtilities(const ObservableUtilities&) = delete;
    ObservableUtilities& operator=(const ObservableUtilities&) = delete;

    // Needed before the first DelaySubscription with a positive delay; may run while others use the utilities.
    void Initialize(const std::shared_ptr<network::ITimerFactory>& timerFactory) { timerFactory_.Store(timerFactory); }

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }

    // shared_from_this throws std::bad_weak_ptr when no shared pointer owns the utilities. Filter
    // and Map pass source, factory, utilities in that order, while the other operators take
    // utilities, factory, source.
    template <typename ObservableType, typename ErrorType, typename Predicate>
    std::shared_ptr<IObservable<ObservableType, ErrorType>> Filter(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source, const Predicate& predicate) const {
        return std::make_shared<FilteredObservable<Predicate, ObservableType, ErrorType>>(
            predicate, source, disposableFactory_, shared_from_this());
    }

    // U stands first because no parameter mentions it: the caller names it and the rest is
    // deduced.
    template <typename U, typename ObservableType, typename ErrorType, typename Mapper>
    std::shared_ptr<IObservable<U, ErrorType>> Map(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source, const Mapper& mapper) const {
        // Map changes values only, but MappedObservable also takes a mapper for errors, so errors
        // go through this identity function, with ErrorType as both input and output type.
        const auto sameError = [](const ErrorType& error) { return error; };
        return std::make_shared<MappedObservable<Mapper, decltype(sameError), ObservableType, U, ErrorType, ErrorType>>(
            mapper, sameError, source, disposableFactory_, shared_from_this());
    }

    template <typename U, typename ObservableType, typename ErrorType, typename Selector>
    std::shared_ptr<IObservable<U, ErrorType>> FlatMapLatest(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source, const Selector& selector) const {
        using Inner = std::shared_ptr<IObservable<U, ErrorType>>;
        // The selector turns each value into an observable, so the values of this Map are
        // observables themselves. With int values and a selector giving observables of
        // std::string, U is std::string and outer emits shared pointers to observables of strings.
        const std::shared_ptr<IObservable<Inner, ErrorType>> outer =
            Map<Inner, ObservableType, ErrorType, Selector>(source, selector);
        return std::make_shared<ObservableObservable<U, ErrorType>>(shared_from_this(), disposableFactory_, outer);
    }

    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<IObservable<ObservableType, ErrorType>> Take(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source, uint64_t count) const {
        return std::make_shared<TakeObservable<ObservableType, ErrorType>>(count, shared_from_this(),
                                                                           disposableFactory_, source);
    }

    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<IObservable<ObservableType, ErrorType>> ObserveOn(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source,
        const std::shared_ptr<threading::IDispatcher>& dispatcher) const {
        return std::make_shared<ObserveOnObservable<ObservableType, ErrorType>>(dispatcher, shared_from_this(),
                                                                                disposableFactory_, source);
    }

    // Moves only the call of the source's Subscribe to the dispatcher, whereas ObserveOn moves the
    // events. With SubscribeOn(a) followed by ObserveOn(b), the source is subscribed through a and
    // its events are delivered through b.
    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<IObservable<ObservableType, ErrorType>> SubscribeOn(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source,
        const std::shared_ptr<threading::IDispatcher>& dispatcher) const {
        return std::make_shared<SubscribeOnObservable<ObservableType, ErrorType>>(dispatcher, shared_from_this(),
                                                                                  disposableFactory_, source);
    }

    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<IObservable<ObservableType, ErrorType>> DelaySubscription(
        const std::shared_ptr<IObservable<ObservableType, ErrorType>>& source,
        const std::chrono::microseconds& delay) const {
        // Loaded once, so that the check and the new observable use the same pointer even if
        // Initialize runs in between.
        std::shared_ptr<network::ITimerFactory> timerFactory = timerFactory_.Load();
        // Microseconds are whole numbers, so a delay below 1 is zero or negative: 0 passes with an
        // empty timer factory, 1 needs a real one.
        TAVRIN_CHECK(delay < std::chrono::microseconds(1) || timerFactory,
                     "ObservableUtilities::Initialize must be called before invoking this method");
        return std::make_shared<DelaySubscriptionObservable<ObservableType, ErrorType>>(
            delay, std::move(timerFactory), shared_from_this(), disposableFactory_, source);
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    system::AtomicSharedPtr<network::ITimerFactory> timerFactory_;
};

}  // namespace observable
}  // namespace tavrin

#include "Common/Observable/DelaySubscriptionObservable.h"
#include "Common/Observable/FilteredObservable.h"
#include "Common/Observable/MappedObservable.h"
#include "Common/Observable/ObservableObservable.h"
#include "Common/Observable/ObserveOnObservable.h"
#include "Common/Observable/ShareReplayLatestWhileConnectedObservable.h"
#include "Common/Observable/SubscribeOnObservable.h"
#include "Common/Observable/TakeObservable.h"
