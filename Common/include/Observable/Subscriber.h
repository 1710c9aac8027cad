/*
 * Constructors fill three public std::function members, which a source calls directly without
 * testing them for empty. They can come from plain callables or from member functions of an owner
 * held by weak pointer, so a subscriber stored in a source does not keep its owner alive.
 */
#pragma once

#include "Common/Observable/ExceptionPrinter.h"
#include "Common/System/Checks.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace observable {

// Three callables that receive a subscription's events. None is ever empty: missing ones are replaced by
// defaults (next and completed do nothing; error reports the unhandled error through a debug assertion).
template <typename ObservableType, typename ErrorType>
class Subscriber {
public:
    using OnNextType = std::function<void(const ObservableType&)>;
    using OnCompletedType = std::function<void()>;
    using OnErrorType = std::function<void(const ErrorType&)>;

    // An empty std::function, or a null function pointer converted to one, tests false here and
    // gets the default.
    Subscriber(const OnNextType& next, const OnCompletedType& completed = OnCompletedType(),
               const OnErrorType& error = OnErrorType())
        : onNext(next ? next : IgnoreNext()),
          onCompleted(completed ? completed : IgnoreCompleted()),
          onError(error ? error : ReportError()) {}

    // Each call locks the owner and calls the member on it, or does nothing once the owner is gone.
    template <typename Owner, typename Next, typename Completed, typename Error,
              typename = std::enable_if_t<std::is_member_function_pointer<Next>::value &&
                                          std::is_member_function_pointer<Completed>::value &&
                                          std::is_member_function_pointer<Error>::value>>
    Subscriber(const std::weak_ptr<Owner>& owner, Next next, Completed completed, Error error)
        : onNext(BindNext(owner, next)),
          onCompleted([owner, completed] {
              // The lock holds a strong reference for the whole call, so the owner cannot be
              // destroyed by another thread while its member runs. If the others let go meanwhile,
              // it is destroyed here, after the call.
              if (const auto alive = owner.lock()) {
                  std::invoke(completed, alive.get());
              }
          }),
          onError([owner, error](const ErrorType& value) {
              if (const auto alive = owner.lock()) {
                  std::invoke(error, alive.get(), value);
              }
          }) {}

    // For owners interested in values only: completion is ignored and an error goes to
    // ReportError.
    template <typename Owner, typename Next, typename = std::enable_if_t<std::is_member_function_pointer<Next>::value>>
    Subscriber(const std::weak_ptr<Owner>& owner, Next next)
        : onNext(BindNext(owner, next)), onCompleted(IgnoreCompleted()), onError(ReportError()) {}

    Subscriber(const Subscriber&) = default;
    // The callables of a moved-from subscriber are left in an unspecified state, so it must not be
    // called until it is assigned again.
    Subscriber(Subscriber&&) noexcept = default;
    Subscriber& operator=(const Subscriber&) = default;
    Subscriber& operator=(Subscriber&&) noexcept = default;

    OnNextType onNext;
    OnCompletedType onCompleted;
    OnErrorType onError;

private:
    template <typename Owner, typename Next>
    static OnNextType BindNext(const std::weak_ptr<Owner>& owner, Next next) {
        return [owner, next](const ObservableType& value) {
            if (const auto alive = owner.lock()) {
                // std::invoke applies the member pointer to the raw owner pointer, and accepts
                // const members as well, such as those of ObserveOnObservable's proxy.
                std::invoke(next, alive.get(), value);
            }
        };
    }

    static OnNextType IgnoreNext() {
        return [](const ObservableType&) {};
    }

    static OnCompletedType IgnoreCompleted() {
        return [] {};
    }

    static OnErrorType ReportError() {
        return [](const ErrorType& error) {
            // The condition is constantly false, so each call triggers the assertion, with the
            // error streamed into its message.
            TAVRIN_DEBUG_ASSERT(false, "Ignorning observable error [" << internal::ErrorText<ErrorType>{error} << "]");
        };
    }
};

}  // namespace observable
}  // namespace tavrin
