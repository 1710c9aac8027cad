#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/ListenerCreators.h"
#include "Common/Threading/SpinLock.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin {
namespace event {

// A typed list of listeners, triggered synchronously on the calling thread. Listeners run with no lock held,
// so they may add or remove listeners or trigger again. Each registration is a disposable; a listener bound
// weakly to an object drops out at the first trigger after the object is gone. Any thread may use it.
// Listeners run in registration order. The list is immutable and replaced on every change, so a trigger
// only takes a reference to the current one and allocates nothing; the reference is taken under a spin
// lock held for the copy alone, while changes are serialized by a mutex.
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

    void RemoveListener(const std::shared_ptr<InternalDelegateType>& listener) {
        // Released after the lock: destroying delegates may call back into this handler.
        std::shared_ptr<const ListenerList> old;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!listeners_) {
            return;
        }
        const auto found = std::find_if(listeners_->begin(), listeners_->end(),
                                        [&](const Listener& entry) { return entry.delegate == listener; });
        if (found == listeners_->end()) {
            return;
        }
        std::shared_ptr<ListenerList> replacement;
        if (listeners_->size() > 1) {
            replacement = std::make_shared<ListenerList>();
            replacement->reserve(listeners_->size() - 1);
            replacement->insert(replacement->end(), listeners_->begin(), found);
            replacement->insert(replacement->end(), std::next(found), listeners_->end());
        }
        old = Publish(std::move(replacement));
    }

    // Calls the listeners registered when the trigger starts. A listener removed meanwhile still runs if its
    // turn has not come; one added meanwhile first runs at the next trigger. An exception of a listener ends
    // the trigger and reaches the caller.
    void Trigger(Args... args) {
        if (count_.load(std::memory_order_acquire) == 0) {
            return;
        }
        const std::shared_ptr<const ListenerList> snapshot = Snapshot();
        if (snapshot) {
            Call(*snapshot, args...);
        }
    }

    // As Trigger, but first tells `beforeListeners` how many listeners this trigger calls, from the same
    // snapshot; it is not called when there are none.
    template <typename BeforeListeners>
    void TriggerCounted(BeforeListeners&& beforeListeners, Args... args) {
        if (count_.load(std::memory_order_acquire) == 0) {
            return;
        }
        const std::shared_ptr<const ListenerList> snapshot = Snapshot();
        if (snapshot) {
            beforeListeners(snapshot->size());
            Call(*snapshot, args...);
        }
    }

    uint64_t GetListenerCount() const { return count_.load(std::memory_order_acquire); }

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
        std::shared_ptr<const ListenerList> old;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto replacement = std::make_shared<ListenerList>();
            replacement->reserve((listeners_ ? listeners_->size() : 0) + 1);
            if (listeners_) {
                replacement->insert(replacement->end(), listeners_->begin(), listeners_->end());
            }
            replacement->push_back(Listener{key, std::move(description)});
            old = Publish(std::move(replacement));
        }
        return disposableFactory_->CreateAllDisposable(
            [self = std::move(self), key = std::move(key)] { self->RemoveListener(key); });
    }

    // A listener is identified by the address of its stored delegate; the description names it in diagnostics.
    struct Listener {
        std::shared_ptr<InternalDelegateType> delegate;
        std::string description;
    };
    using ListenerList = std::vector<Listener>;

    std::shared_ptr<const ListenerList> Snapshot() const {
        const std::lock_guard<threading::SpinLock> lock(listLock_);
        return listeners_;
    }

    void Call(const ListenerList& listeners, std::remove_reference_t<Args>&... args) {
        for (const auto& listener : listeners) {
            if (!(*listener.delegate)(internal::Pass<Args>(args)...)) {
                RemoveGoneListener(listener.delegate);
            }
        }
    }

    // Out of the trigger's line: a listener leaves once, while the trigger runs for every event.
    __attribute__((noinline, cold)) void RemoveGoneListener(const std::shared_ptr<InternalDelegateType>& listener) {
        RemoveListener(listener);
    }

    // Called with mutex_ held; an empty list is held as no list. Returns the previous list, for the caller to
    // release once the lock is gone.
    std::shared_ptr<const ListenerList> Publish(std::shared_ptr<ListenerList> replacement) {
        count_.store(replacement ? replacement->size() : 0, std::memory_order_release);
        std::shared_ptr<const ListenerList> old;
        const std::lock_guard<threading::SpinLock> lock(listLock_);
        old = std::move(listeners_);
        listeners_ = std::move(replacement);
        return old;
    }

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Serializes changes of the list; listeners_ changes only under it, and then also under listLock_.
    mutable std::mutex mutex_;
    // Held for a copy or a swap of the list pointer only.
    mutable threading::SpinLock listLock_;
    std::shared_ptr<const ListenerList> listeners_;
    std::atomic<uint64_t> count_{0};
};

}  // namespace event
}  // namespace tavrin
