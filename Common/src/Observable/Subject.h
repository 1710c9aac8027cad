#pragma once

#include "Disposable/DisposableFactory.h"
#include "Observable/ISubject.h"
#include "Observable/Internal/ResettableSubscriberAdapter.h"
#include "Observable/Internal/SharableSubscriberAdapter.h"

#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tavrin {
namespace observable {

// Delivers each event pushed into it to its subscribers, in subscription order, with no lock held while they
// run. Deliveries are serialised: an event pushed while another thread (or, re-entrantly, a subscriber of this
// subject) is delivering is queued and delivered by that thread after the current event, so every subscriber
// sees every event in one order. Otherwise delivery is synchronous, on the pushing thread. A subscriber added
// during a delivery first receives the next event; a disposed subscriber receives nothing from the moment its
// disposal starts, and disposal waits for a call of it running on another thread. Must be owned by a shared
// pointer.
template <typename ObservableType, typename ErrorType>
class Subject : public ISubject<ObservableType, ErrorType> {
public:
    using SubscriberTarget = ISubscriber<ObservableType, ErrorType>;
    // Called once, at the subscriber's turn in the delivery order, before any later event reaches it.
    using ReplayFunction = std::function<void(const SubscriberTarget&)>;

    Subject(std::shared_ptr<const ObservableUtilities> utilities,
            std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : utilities_(std::move(utilities)), disposableFactory_(std::move(disposableFactory)) {}

    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    std::unique_ptr<disposable::IDisposable> Subscribe(Subscriber<ObservableType, ErrorType>&& subscriber) override {
        return SubscribeAtTurn(std::move(subscriber), ReplayFunction());
    }

    // Registers the subscriber once every event pushed before has been delivered, then calls replay with it.
    std::unique_ptr<disposable::IDisposable> SubscribeAtTurn(Subscriber<ObservableType, ErrorType>&& subscriber,
                                                             ReplayFunction replay) {
        auto adapter = std::make_shared<Adapter>(
            std::make_shared<const internal::SharableSubscriberAdapter<ObservableType, ErrorType>>(
                std::move(subscriber)));
        std::weak_ptr<IObservable<ObservableType, ErrorType>> weakSelf = this->weak_from_this();
        if (weakSelf.expired()) {
            throw std::bad_weak_ptr();
        }
        Push(Registration{adapter, std::move(replay)});
        return disposableFactory_->CreateAllDisposable(
            [adapter = std::move(adapter), weakSelf = std::move(weakSelf), this]() mutable {
                if (const auto alive = weakSelf.lock()) {
                    Remove(adapter);
                }
                adapter->Reset();
                adapter->WaitForPendingSubscriberEvents();
            });
    }

    const std::shared_ptr<const ObservableUtilities>& GetUtilities() const override { return utilities_; }

    void OnNext(const ObservableType& value) override { Push(NextReference{&value}); }
    void OnCompleted() override { Push(Completed{}); }
    void OnError(const ErrorType& error) override { Push(ErrorEvent{error}); }

private:
    using Adapter = internal::ResettableSubscriberAdapter<ObservableType, ErrorType>;
    using AdapterPointer = std::shared_ptr<Adapter>;
    using Snapshot = std::vector<AdapterPointer>;
    using StoredValue = std::remove_cv_t<std::remove_reference_t<ObservableType>>;

    // A value delivered at once, from the pusher's own reference.
    struct NextReference {
        const StoredValue* value;
    };
    // A value that had to wait for its turn: copied.
    struct Next {
        StoredValue value;
    };
    struct Completed {};
    struct ErrorEvent {
        ErrorType error;
    };
    struct Registration {
        AdapterPointer adapter;
        ReplayFunction replay;
    };
    using Event = std::variant<NextReference, Next, Completed, ErrorEvent, Registration>;

    template <typename PushedEvent>
    void Push(PushedEvent&& event) {
        std::unique_lock<std::mutex> lock(mutex_);
        constexpr bool kIsRegistration = std::is_same<std::decay_t<PushedEvent>, Registration>::value;
        constexpr bool kIsTerminal = std::is_same<std::decay_t<PushedEvent>, Completed>::value ||
                                     std::is_same<std::decay_t<PushedEvent>, ErrorEvent>::value;
        if (!kIsRegistration && isStopped_) {
            return;
        }
        if (kIsTerminal) {
            isStopped_ = true;
        }
        if (draining_) {
            if constexpr (std::is_same<std::decay_t<PushedEvent>, NextReference>::value) {
                queue_.emplace_back(Next{*event.value});
            } else {
                queue_.emplace_back(std::forward<PushedEvent>(event));
            }
            return;
        }
        draining_ = true;
        // Deliveries may drop the last outside reference to this subject.
        const auto keepAlive = this->weak_from_this().lock();
        std::optional<Event> current(std::in_place, std::forward<PushedEvent>(event));
        std::exception_ptr firstError;
        for (;;) {
            try {
                Deliver(*current, lock);
            } catch (...) {
                if (!firstError) {
                    firstError = std::current_exception();
                }
            }
            if (!lock.owns_lock()) {
                lock.lock();
            }
            if (queue_.empty()) {
                break;
            }
            current.emplace(std::move(queue_.front()));
            queue_.pop_front();
        }
        draining_ = false;
        lock.unlock();
        if (firstError) {
            std::rethrow_exception(firstError);
        }
    }

    // Called with the lock held; returns with it released.
    void Deliver(Event& event, std::unique_lock<std::mutex>& lock) {
        if (auto* registration = std::get_if<Registration>(&event)) {
            subscribers_.push_back(registration->adapter);
            subscribersChanged_ = true;
            lock.unlock();
            if (registration->replay) {
                registration->replay(*registration->adapter);
            }
            return;
        }
        const std::shared_ptr<const Snapshot> snapshot = CurrentSnapshot();
        lock.unlock();
        if (auto* reference = std::get_if<NextReference>(&event)) {
            for (const auto& adapter : *snapshot) {
                adapter->OnNext(*reference->value);
            }
        } else if (auto* next = std::get_if<Next>(&event)) {
            for (const auto& adapter : *snapshot) {
                adapter->OnNext(next->value);
            }
        } else if (std::holds_alternative<Completed>(event)) {
            for (const auto& adapter : *snapshot) {
                adapter->OnCompleted();
            }
        } else if (auto* error = std::get_if<ErrorEvent>(&event)) {
            for (const auto& adapter : *snapshot) {
                adapter->OnError(error->error);
            }
        }
    }

    // Called with the lock held. A new snapshot is made only after the subscribers changed, so a delivery in
    // progress keeps walking the one it took.
    std::shared_ptr<const Snapshot> CurrentSnapshot() {
        if (subscribersChanged_) {
            snapshot_ = std::make_shared<const Snapshot>(subscribers_.begin(), subscribers_.end());
            subscribersChanged_ = false;
        }
        return snapshot_;
    }

    void Remove(const AdapterPointer& adapter) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = subscribers_.begin(); it != subscribers_.end(); ++it) {
            if (*it == adapter) {
                subscribers_.erase(it);
                subscribersChanged_ = true;
                return;
            }
        }
        // Not registered yet: its registration still waits in the queue.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            const auto* registration = std::get_if<Registration>(&*it);
            if (registration != nullptr && registration->adapter == adapter) {
                queue_.erase(it);
                return;
            }
        }
    }

    const std::shared_ptr<const ObservableUtilities> utilities_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;

    std::mutex mutex_;
    std::list<AdapterPointer> subscribers_;
    std::shared_ptr<const Snapshot> snapshot_ = std::make_shared<const Snapshot>();
    bool subscribersChanged_ = false;
    bool isStopped_ = false;
    // True while one thread delivers; others queue their events for it.
    bool draining_ = false;
    std::deque<Event> queue_;
};

}  // namespace observable
}  // namespace tavrin
