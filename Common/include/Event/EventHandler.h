#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/ListenerCreators.h"
#include "Common/System/Checks.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace event {

// A typed list of listeners, triggered synchronously on the calling thread. Listeners run with no lock held,
// so they may add or remove listeners or trigger again. Each registration is a disposable; a listener bound
// weakly to an object drops out at the first trigger after the object is gone. Any thread may use it.
// Made only by EventHandlerFactory, always owned by a shared pointer.
template <typename... Args>
class EventHandler : public std::enable_shared_from_this<EventHandler<Args...>> {
public:
    // Returns true while its target lives, false to be dropped.
    using InternalDelegateType = std::function<bool(Args...)>;

    explicit EventHandler(std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : disposableFactory_(std::move(disposableFactory)) {}

    EventHandler(const EventHandler&) = delete;
    EventHandler& operator=(const EventHandler&) = delete;

    // The listener is registered before the call returns; disposing or destroying the result removes it at once.
    std::unique_ptr<disposable::IDisposable> AddListener(const InternalDelegateType& listener,
                                                         std::string&& description) {
        return Add(std::make_shared<InternalDelegateType>(listener), std::move(description));
    }

    std::unique_ptr<disposable::IDisposable> AddListener(InternalDelegateType&& listener, std::string&& description) {
        return Add(std::make_shared<InternalDelegateType>(std::move(listener)), std::move(description));
    }

    void RemoveListener(const std::shared_ptr<InternalDelegateType>& listener) { listeners_.RemoveMapping(listener); }

    // Calls the listeners registered when the trigger starts. A listener removed meanwhile still runs if its
    // turn has not come; one added meanwhile first runs at the next trigger. An exception of a listener ends
    // the trigger and reaches the caller.
    void Trigger(Args... args) {
        const std::vector<std::shared_ptr<InternalDelegateType>> snapshot = listeners_.GetKeysVector();
        for (const auto& listener : snapshot) {
            if (!(*listener)(internal::Pass<Args>(args)...)) {
                listeners_.RemoveMapping(listener);
            }
        }
    }

    uint64_t GetListenerCount() const { return listeners_.Size(); }

    template <typename MemberFunction, typename T, typename... Placeholders>
    static InternalDelegateType CreateEventListener(MemberFunction memberFunction, const std::weak_ptr<T>& object,
                                                    Placeholders... placeholders) {
        return internal::ListenerCreators<Args...>::CreateEventListener(memberFunction, object, placeholders...);
    }

    template <typename Lambda, typename... Placeholders>
    static InternalDelegateType CreateEventListenerFromLambda(Lambda&& lambda, Placeholders... placeholders) {
        return internal::ListenerCreators<Args...>::CreateEventListenerFromLambda(std::forward<Lambda>(lambda),
                                                                                  placeholders...);
    }

    template <typename Lambda, typename T, typename... Placeholders>
    static InternalDelegateType CreateEventListenerFromLambdaWithSelf(Lambda&& lambda, const std::weak_ptr<T>& object,
                                                                      Placeholders... placeholders) {
        return internal::ListenerCreators<Args...>::CreateEventListenerFromLambdaWithSelf(std::forward<Lambda>(lambda),
                                                                                          object, placeholders...);
    }

private:
    std::unique_ptr<disposable::IDisposable> Add(std::shared_ptr<InternalDelegateType> key, std::string&& description) {
        // Taken first: a handler without a shared owner fails before anything is registered.
        auto self = this->shared_from_this();
        const bool inserted = listeners_.Insert(key, description);
        TAVRIN_DEBUG_ASSERT(inserted, "We have to be able to insert a delegate with description ["
                                          << description << "] into the event handler");
        return disposableFactory_->CreateAllDisposable(
            [self = std::move(self), key = std::move(key)] { self->RemoveListener(key); });
    }

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Keyed by the address of the stored delegate; the value is the listener's description.
    container::ThreadsafeLookupTable<std::shared_ptr<InternalDelegateType>, std::string> listeners_;
};

}  // namespace event
}  // namespace tavrin
