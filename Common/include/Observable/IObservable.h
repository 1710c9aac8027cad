#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/IDispatcher.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace tavrin {
namespace observable {

class ObservableUtilities;

template <typename ObservableType, typename ErrorType>
class ShareReplayLatestWhileConnectedObservable;

namespace internal {

// Names T through a template parameter, so that member templates may use a type that is complete only
// where they are instantiated.
template <typename T, typename... Dependencies>
struct Dependent {
    using Type = T;
};

}  // namespace internal

// A push-based stream: values, then at most one terminal event (completion or an error value). Every
// observable is owned by a shared pointer; a subscription is an owned disposable that ends it when disposed
// or destroyed. The operators below build new observables through the utilities the observable was made with.
template <typename ObservableType, typename ErrorType>
class IObservable : public disposable::IWrappableInDisposable,
                    public std::enable_shared_from_this<IObservable<ObservableType, ErrorType>> {
public:
    using SubscriberType = Subscriber<ObservableType, ErrorType>;
    template <typename U>
    using ObservablePointer = std::shared_ptr<IObservable<U, ErrorType>>;

    ~IObservable() override = default;

    virtual std::unique_ptr<disposable::IDisposable> Subscribe(SubscriberType&& subscriber) = 0;
    virtual const std::shared_ptr<const ObservableUtilities>& GetUtilities() const = 0;

    template <typename Predicate>
    ObservablePointer<ObservableType> Filter(const Predicate& predicate) {
        return Utilities<Predicate>().Filter(this->shared_from_this(), predicate);
    }

    template <typename U, typename Mapper>
    ObservablePointer<U> Map(const Mapper& mapper) {
        return Utilities<Mapper>().template Map<U>(this->shared_from_this(), mapper);
    }

    template <typename U, typename Selector>
    ObservablePointer<U> FlatMapLatest(const Selector& selector) {
        return Utilities<Selector>().template FlatMapLatest<U>(this->shared_from_this(), selector);
    }

    template <typename Dependency = void>
    ObservablePointer<ObservableType> Take(uint64_t count) {
        return Utilities<Dependency>().Take(this->shared_from_this(), count);
    }

    template <typename Dependency = void>
    ObservablePointer<ObservableType> ObserveOn(const std::shared_ptr<threading::IDispatcher>& dispatcher) {
        return Utilities<Dependency>().ObserveOn(this->shared_from_this(), dispatcher);
    }

    template <typename Dependency = void>
    ObservablePointer<ObservableType> SubscribeOn(const std::shared_ptr<threading::IDispatcher>& dispatcher) {
        return Utilities<Dependency>().SubscribeOn(this->shared_from_this(), dispatcher);
    }

    template <typename Dependency = void>
    ObservablePointer<ObservableType> DelaySubscription(const std::chrono::microseconds& delay) {
        return Utilities<Dependency>().DelaySubscription(this->shared_from_this(), delay);
    }

    // One upstream subscription shared by all current subscribers, who receive its latest event at once.
    template <typename Dependency = void>
    ObservablePointer<ObservableType> ShareReplayLatestWhileConnected() {
        const auto& utilities = Utilities<Dependency>();
        using Operator =
            typename internal::Dependent<ShareReplayLatestWhileConnectedObservable<ObservableType, ErrorType>,
                                         Dependency>::Type;
        return std::make_shared<Operator>(utilities.shared_from_this(), utilities.GetDisposableFactory(),
                                          this->shared_from_this());
    }

private:
    template <typename Dependency>
    const typename internal::Dependent<ObservableUtilities, Dependency>::Type& Utilities() const {
        return *GetUtilities();
    }
};

// An observable that is also its producer's handle: values and the terminal event pushed into it reach its
// current subscribers. Declared here, beside IObservable, because the operator definitions included below use
// subjects and must see this interface complete whichever header a translation unit includes first.
template <typename ObservableType, typename ErrorType>
class ISubject : public IObservable<ObservableType, ErrorType> {
public:
    virtual void OnNext(const ObservableType& value) = 0;
    virtual void OnCompleted() = 0;
    virtual void OnError(const ErrorType& error) = 0;
};

}  // namespace observable
}  // namespace tavrin

// The operators' definitions, so that any user of IObservable can call its members.
#include "Common/Observable/ObservableUtilities.h"
