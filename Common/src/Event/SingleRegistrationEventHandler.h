#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Event/ListenerCreators.h"
#include "Common/System/Checks.h"

#include <boost/optional.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tavrin {
namespace event {

// An event with at most one listener. Registration, removal and triggering may come from any thread (a
// socket's reads arrive on its own thread while its users register and let go on theirs); the listener
// is called with no lock held. Made by SingleRegistrationEventHandlerFactory, always owned by a shared pointer.
template <typename... Args>
class SingleRegistrationEventHandler : public std::enable_shared_from_this<SingleRegistrationEventHandler<Args...>> {
public:
    using InternalDelegateType = std::function<bool(Args...)>;

    explicit SingleRegistrationEventHandler(std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : disposableFactory_(std::move(disposableFactory)) {}

    SingleRegistrationEventHandler(const SingleRegistrationEventHandler&) = delete;
    SingleRegistrationEventHandler& operator=(const SingleRegistrationEventHandler&) = delete;

    // A second registration is refused (and logged) while one is present; the caller gets a disposable that
    // does nothing. Disposing the result ends this registration only, never a later one.
    std::unique_ptr<disposable::IDisposable> AddListener(const InternalDelegateType& listener,
                                                         std::string&& description) {
        auto registration = std::make_shared<InternalDelegateType>(listener);
        boost::optional<std::string> present;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (registration_) {
                present = description_ ? *description_ : std::string("N/A");
            } else {
                registration_ = registration;
                description_ = std::move(description);
            }
        }
        if (present) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to register for a method ["
                                           << description << "] if a registration is already created with description ["
                                           << *present << "].");
            return std::make_unique<disposable::NullDisposable>();
        }
        return disposableFactory_->CreateAllDisposable(
            [self = this->shared_from_this(), registration = std::move(registration)] {
                self->RemoveListener(registration);
            });
    }

    // Ends whatever registration is present.
    void RemoveListener() {
        std::shared_ptr<InternalDelegateType> removed;
        std::lock_guard<std::mutex> lock(mutex_);
        removed.swap(registration_);
    }

    // Ends the given registration if it is still the present one.
    void RemoveListener(const std::shared_ptr<InternalDelegateType>& registration) {
        std::shared_ptr<InternalDelegateType> removed;
        std::lock_guard<std::mutex> lock(mutex_);
        if (registration_ == registration) {
            removed.swap(registration_);
        }
    }

    // Calls the listener, if any; an rvalue value is moved into it. A listener whose target is gone is dropped.
    void Trigger(Args... args) {
        std::shared_ptr<InternalDelegateType> registration;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            registration = registration_;
        }
        if (!registration) {
            return;
        }
        if (!(*registration)(internal::Pass<Args>(args)...)) {
            RemoveListener(registration);
        }
    }

    bool HasRegistration() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<bool>(registration_);
    }

    template <typename MemberFunction, typename T, typename... Placeholders>
    static InternalDelegateType CreateEventListener(MemberFunction memberFunction, const std::weak_ptr<T>& object,
                                                    Placeholders... placeholders) {
        return internal::ListenerCreators<Args...>::CreateEventListener(memberFunction, object, placeholders...);
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Guards the registration only: the listener is called with no lock held.
    mutable std::mutex mutex_;
    std::shared_ptr<InternalDelegateType> registration_;
    // Kept after the registration ends, for the refusal message.
    boost::optional<std::string> description_;
};

}  // namespace event
}  // namespace tavrin
