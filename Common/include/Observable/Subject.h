#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ISubject.h"
#include "Common/Observable/Internal/ResettableSubscriberAdapter.h"
#include "Common/Observable/Internal/SharableSubscriberAdapter.h"
#include "Common/Observable/Internal/TurnWaitChain.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tavrin {
namespace observable {

// Delivers each event pushed into it to its subscribers, in subscription order, synchronously on the pushing
// thread, with no lock held while they run. Deliveries are serialised: a thread pushing while another delivers
// waits for its turn (in arrival order), so every subscriber sees every event in one order; a subscriber pushing
// into the same subject from inside a delivery has its event delivered right after the current one, and so has a
// push whose wait would close a cycle of threads waiting for each other's turns (a subscriber of this subject
// pushing into another subject whose subscriber pushes back into this one, on two threads). Subscribing
// and disposing never wait for a delivery. A subscriber added during a delivery first receives the next event; a
// disposed subscriber receives nothing from the moment its disposal starts, and disposal waits for a call of it
// still running on another thread. Must be owned by a shared pointer.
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

    // Registers the subscriber at its turn, once every event pushed before has been delivered, and calls replay
    // with it there, before any later event.
    std::unique_ptr<disposable::IDisposable> SubscribeAtTurn(Subscriber<ObservableType, ErrorType>&& subscriber,
                                                             ReplayFunction replay) {
        auto adapter = std::make_shared<Adapter>(
            std::make_shared<const internal::SharableSubscriberAdapter<ObservableType, ErrorType>>(
                std::move(subscriber)));
        std::weak_ptr<IObservable<ObservableType, ErrorType>> weakSelf = this->weak_from_this();
        if (weakSelf.expired()) {
            throw std::bad_weak_ptr();
        }
        if (replay) {
            Push(Registration{adapter, std::move(replay)});
        } else {
            std::lock_guard<std::mutex> lock(mutex_);
            subscribers_.push_back(adapter);
            subscribersChanged_ = true;
        }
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
    // A value pushed from inside a delivery: copied, since the pusher returns before it is delivered.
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
        using Pushed = std::decay_t<PushedEvent>;
        std::unique_lock<std::mutex> lock(mutex_);
        if (!std::is_same<Pushed, Registration>::value && isStopped_) {
            return;
        }
        if (std::is_same<Pushed, Completed>::value || std::is_same<Pushed, ErrorEvent>::value) {
            isStopped_ = true;
        }
        const std::thread::id thisThread = std::this_thread::get_id();
        if (deliveringThread_.load(std::memory_order_relaxed) == thisThread) {
            // Pushed from inside a delivery of this subject: delivered right after the current event.
            Enqueue(std::forward<PushedEvent>(event));
            return;
        }
        if (servingTicket_ != nextTicket_) {
            // Another thread delivers or waits.
            internal::TurnWaitChain::Waiter waiter;
            if (!internal::TurnWaitChain::BeginWait(deliveringThread_, &waiter)) {
                // The holder of the turn waits, through others or directly, for a turn that this thread holds:
                // it delivers the event right after its current one instead.
                Enqueue(std::forward<PushedEvent>(event));
                return;
            }
            const uint64_t ticket = nextTicket_++;
            turnChanged_.wait(lock, [this, ticket] { return servingTicket_ == ticket; });
            internal::TurnWaitChain::EndWait(&waiter);
        } else {
            ++nextTicket_;
        }
        deliveringThread_.store(thisThread);
        // Deliveries may drop the last outside reference to this subject (none for one no shared pointer owns).
        const auto keepAlive = this->weak_from_this().lock();

        // The pushed event goes out as it is; only events queued meanwhile pass through the queue.
        std::exception_ptr firstError;
        try {
            Deliver(event, lock);
        } catch (...) {
            firstError = std::current_exception();
        }
        for (;;) {
            if (!lock.owns_lock()) {
                lock.lock();
            }
            if (queue_.empty()) {
                break;
            }
            Event current(std::move(queue_.front()));
            queue_.pop_front();
            try {
                std::visit([this, &lock](auto& queued) { this->Deliver(queued, lock); }, current);
            } catch (...) {
                if (!firstError) {
                    firstError = std::current_exception();
                }
            }
        }
        deliveringThread_.store(std::thread::id());
        ++servingTicket_;
        lock.unlock();
        turnChanged_.notify_all();
        if (firstError) {
            std::rethrow_exception(firstError);
        }
    }

    // Called with the lock held, for an event that the turn's holder delivers after its current one.
    template <typename PushedEvent>
    void Enqueue(PushedEvent&& event) {
        using Pushed = std::decay_t<PushedEvent>;
        if constexpr (std::is_same<Pushed, NextReference>::value) {
            // The pusher returns before the value is delivered.
            queue_.emplace_back(Next{*event.value});
        } else {
            queue_.emplace_back(std::forward<PushedEvent>(event));
        }
    }

    // The Deliver overloads are called with the lock held and return with it released.
    void Deliver(Registration& registration, std::unique_lock<std::mutex>& lock) {
        subscribers_.push_back(registration.adapter);
        subscribersChanged_ = true;
        lock.unlock();
        if (registration.replay) {
            registration.replay(*registration.adapter);
        }
    }

    void Deliver(NextReference& reference, std::unique_lock<std::mutex>& lock) {
        const Snapshot& snapshot = CurrentSnapshot();
        lock.unlock();
        for (const auto& adapter : snapshot) {
            adapter->OnNext(*reference.value);
        }
    }

    void Deliver(Next& next, std::unique_lock<std::mutex>& lock) {
        const Snapshot& snapshot = CurrentSnapshot();
        lock.unlock();
        for (const auto& adapter : snapshot) {
            adapter->OnNext(next.value);
        }
    }

    void Deliver(Completed&, std::unique_lock<std::mutex>& lock) {
        const Snapshot& snapshot = CurrentSnapshot();
        lock.unlock();
        for (const auto& adapter : snapshot) {
            adapter->OnCompleted();
        }
    }

    void Deliver(ErrorEvent& error, std::unique_lock<std::mutex>& lock) {
        const Snapshot& snapshot = CurrentSnapshot();
        lock.unlock();
        for (const auto& adapter : snapshot) {
            adapter->OnError(error.error);
        }
    }

    // Called with the lock held, by the holder of the turn only: the snapshot is rebuilt after the
    // subscribers changed, and only between deliveries, so the holder walks it without a reference count
    // while subscriptions change under the lock.
    const Snapshot& CurrentSnapshot() {
        if (subscribersChanged_) {
            snapshot_.assign(subscribers_.begin(), subscribers_.end());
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
        // Subscribed from inside a delivery and not registered yet: its registration still waits in the queue.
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
    // Walked by the turn holder only.
    Snapshot snapshot_;
    bool subscribersChanged_ = false;
    bool isStopped_ = false;
    // The delivery turn: tickets are served in arrival order, one thread delivering at a time.
    std::condition_variable turnChanged_;
    uint64_t nextTicket_ = 0;
    uint64_t servingTicket_ = 0;
    // Written under the lock; read without it by other subjects' pushes following a chain of waits.
    internal::TurnWaitChain::TurnHolder deliveringThread_{std::thread::id()};
    // Events pushed by the delivering thread from inside a delivery, or by a thread whose wait would close a cycle.
    std::deque<Event> queue_;
};

}  // namespace observable
}  // namespace tavrin
