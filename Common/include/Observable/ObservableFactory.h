/*
 * Builds the observable types and passes each the same utilities and, where its constructor takes
 * one, the same disposable factory, so callers need neither. Behaviour subjects are layered over a
 * plain subject, and the adapter for pairs of events is layered over a behaviour subject. The
 * factory keeps no record of what it makes: the caller holds the result, and the two shared
 * members do not change after construction.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/BehaviorSubject.h"
#include "Common/Observable/BinaryEventHandlerAdapter.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubject.h"
#include "Common/Observable/Internal/Observable.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subject.h"

#include <boost/optional.hpp>

#include <memory>
#include <utility>

namespace tavrin {
namespace observable {

// Makes subjects, behaviour subjects, observables from subscribe functions and observables over pairs of events.
// Made once, after the disposable factory and the utilities, and shared; usable from any thread.
class ObservableFactory : public std::enable_shared_from_this<ObservableFactory> {
public:
    ObservableFactory(std::shared_ptr<const ObservableUtilities> utilities,
                      std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : utilities_(std::move(utilities)), disposableFactory_(std::move(disposableFactory)) {}

    // No parameter mentions the two types, so callers have to name both explicitly.
    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<ISubject<ObservableType, ErrorType>> CreateSubject() const {
        return CreatePlainSubject<ObservableType, ErrorType>();
    }

    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<ISubject<ObservableType, ErrorType>> CreateBehaviorSubject() const {
        // With no initial value given, the behaviour subject starts without one; the plain subject
        // made here is reachable only through it.
        return BehaviorSubject<ObservableType, ErrorType>::CreateBehaviorSubject(
            utilities_, CreatePlainSubject<ObservableType, ErrorType>());
    }

    // Chosen by the presence of an argument. The error type cannot be deduced from the initial
    // value, so both types still have to be named.
    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<ISubject<ObservableType, ErrorType>> CreateBehaviorSubject(
        const ObservableType& initialValue) const {
        return BehaviorSubject<ObservableType, ErrorType>::CreateBehaviorSubject(
            utilities_, CreatePlainSubject<ObservableType, ErrorType>(), initialValue);
    }

    // The function's type is nested in a template and cannot be deduced from the argument. Callers
    // name both types, and a lambda then converts to it, as in ObservableOperators::Just.
    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<IObservable<ObservableType, ErrorType>> CreateObservable(
        const typename internal::Observable<ObservableType, ErrorType>::SubscribeFunctionType& subscribeFunction)
        const {
        return std::make_shared<internal::Observable<ObservableType, ErrorType>>(utilities_, disposableFactory_,
                                                                                 subscribeFunction);
    }

    // The register functions each add a listener to one event of the observed object and return its registration.
    template <typename ErrorType, typename... EventArgs>
    std::shared_ptr<IObservable<bool, ErrorType>> CreateBinaryEventHandlerAdapter(
        const typename BinaryEventHandlerAdapter<ErrorType, EventArgs...>::RegisterFunction& registerTrue,
        const typename BinaryEventHandlerAdapter<ErrorType, EventArgs...>::RegisterFunction& registerFalse,
        const boost::optional<bool>& initialState = boost::none) const {
        // Tests whether a state was given, not what it is: an optional holding false takes the
        // first branch and starts the subject with false, while boost::none starts it without a
        // value.
        std::shared_ptr<ISubject<bool, ErrorType>> subject = initialState
                                                                 ? CreateBehaviorSubject<bool, ErrorType>(*initialState)
                                                                 : CreateBehaviorSubject<bool, ErrorType>();
        // The factory does not call the register functions itself; it only hands them on with the
        // subject.
        return std::make_shared<BinaryEventHandlerAdapter<ErrorType, EventArgs...>>(std::move(subject), registerTrue,
                                                                                    registerFalse);
    }

    // Returns a reference to the member, so a caller that may outlive the factory has to copy the
    // pointer.
    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const { return utilities_; }

private:
    // Returns the concrete type, which CreateSubject converts to the interface and the behaviour
    // subjects receive as it is.
    template <typename ObservableType, typename ErrorType>
    std::shared_ptr<Subject<ObservableType, ErrorType>> CreatePlainSubject() const {
        return std::make_shared<Subject<ObservableType, ErrorType>>(utilities_, disposableFactory_);
    }

    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace observable
}  // namespace tavrin
