#pragma once

#include "Sdk/Api/Common/ObservablePropertyFailureReporter.h"
#include "Sdk/Api/Common/ObservableValueIdentity.h"
#include "Sdk/Common/Observable.h"

#include "Common/System/Checks.h"

#include <boost/optional.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// A property with a current value. A subscriber receives the current value when it subscribes, then every
// published value that differs from the one before, in publication order, on the publishing thread.
//
// No lock is held while callbacks run. One thread delivers at a time: a value published (or a
// subscription made) while another thread delivers is queued and handed on by that thread in order, so
// such a SetValue may return before its value reached everyone. A value published from inside a callback
// is delivered once the current value has reached every subscriber. A callback that throws is logged;
// the others still receive the value and its subscription stays.
//
// Until the first subscription the value lives in the property itself and SetValue only stores it: the
// delivery state (queue, subscriber list, value buffers) is made when somebody first subscribes, so the
// many properties that nobody observes cost one allocation each.
//
// A small plain value (an enumeration, a number, a time point) is also kept in an atomic copy, so that
// reading it takes no lock.
template <typename T>
class HotObservableProperty : public tavrin::common::Observable<T>,
                              public std::enable_shared_from_this<HotObservableProperty<T>> {
public:
    using Callback = std::function<void(const tavrin::common::ObservableChange<T>&)>;
    // Maps each value given to SetValue to the value to publish, or to none to publish nothing.
    using ValueFilter = std::function<boost::optional<T>(const T&)>;

    static std::shared_ptr<HotObservableProperty> CreateHotObservableProperty(
        const T& initialValue, const boost::optional<ValueFilter>& valueFilter = boost::none) {
        return std::make_shared<HotObservableProperty>(initialValue, valueFilter);
    }

    static std::shared_ptr<HotObservableProperty> CreateHotObservablePropertyWithoutValue(
        const boost::optional<ValueFilter>& valueFilter = boost::none) {
        return std::make_shared<HotObservableProperty>(valueFilter);
    }

    HotObservableProperty(const T& initialValue, const boost::optional<ValueFilter>& valueFilter)
        : valueFilter_(MakeValueFilter(valueFilter)), value_(initialValue) {
        latestCopy_.Store(*value_);
    }

    HotObservableProperty(T&& initialValue, const boost::optional<ValueFilter>& valueFilter)
        : valueFilter_(MakeValueFilter(valueFilter)), value_(std::move(initialValue)) {
        latestCopy_.Store(*value_);
    }

    explicit HotObservableProperty(const boost::optional<ValueFilter>& valueFilter)
        : valueFilter_(MakeValueFilter(valueFilter)) {}

    // Nothing else can reach the property any more: its subscriptions reach it only through a strong
    // reference to its owner, which they can no longer take.
    ~HotObservableProperty() override = default;

    std::unique_ptr<tavrin::common::Disposable> Subscribe(const Callback& callback) override {
        auto subscription = std::make_shared<Subscription>(callback);
        std::weak_ptr<const void> owner;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            owner = ownerBound_.load(std::memory_order_relaxed) ? owner_ : this->weak_from_this();
            Delivery& delivery = EnsureDelivery();
            delivery.Push(EventKind::kSubscribe, nullptr, subscription);
            if (!delivery.delivering) {
                DeliverQueued(lock, delivery);
            }
        }
        return std::unique_ptr<tavrin::common::Disposable>(
            new SubscriptionDisposable(std::move(owner), this, std::move(subscription)));
    }

    // For a property held inside the object that owns it: a handle that shares the owner's ownership.
    // The first call binds the owner, which the property's subscriptions then hold weakly, as they hold a
    // property of its own.
    std::shared_ptr<HotObservableProperty> ShareWith(const std::shared_ptr<const void>& owner) {
        if (!ownerBound_.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!ownerBound_.load(std::memory_order_relaxed)) {
                owner_ = owner;
                ownerBound_.store(true, std::memory_order_release);
            }
        }
        return std::shared_ptr<HotObservableProperty>(owner, this);
    }

    bool HasValue() const override {
        if (latestCopy_.Has()) {
            return true;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return Latest() != nullptr;
    }

    T GetValue() const override {
        if (latestCopy_.Has()) {
            return latestCopy_.Load();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const T* latest = Latest();
        TAVRIN_CHECK(latest != nullptr, "Attempting to call GetValue on observable with no value");
        return *latest;
    }

    T GetValueOrDefault() const override {
        if (latestCopy_.Has()) {
            return latestCopy_.Load();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const T* latest = Latest();
        return latest ? *latest : T();
    }

    void SetValue(const T& value) override {
        if (valueFilter_) {
            const boost::optional<T> filtered = (*valueFilter_)(value);
            if (filtered) {
                Publish(*filtered);
            }
            return;
        }
        Publish(value);
    }

    // Calls the reader with the current value, under the property's lock and without copying it; false,
    // and no call, when there is no value. The reader must not use this property.
    template <typename TReader>
    bool ReadValue(TReader&& reader) const {
        if (latestCopy_.Has()) {
            const T latest = latestCopy_.Load();
            reader(latest);
            return true;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        const T* latest = Latest();
        if (latest == nullptr) {
            return false;
        }
        reader(*latest);
        return true;
    }

private:
    using Identity = ObservableValueIdentity<T>;

    // An atomic copy of the latest value, for the types whose atomic needs no lock; nothing for others.
    // Written under mutex_ wherever the latest value changes, and never cleared: a property that had a
    // value keeps one.
    template <typename U, bool = (std::is_trivially_copyable<U>::value && std::is_default_constructible<U>::value &&
                                  sizeof(U) <= sizeof(uint64_t))>
    struct LatestCopy {
        bool Has() const { return false; }
        U Load() const { return U(); }
        void Store(const U&) {}
    };

    template <typename U>
    struct LatestCopy<U, true> {
        static constexpr bool kLockFree = std::atomic<U>::is_always_lock_free;

        bool Has() const { return kLockFree && has.load(std::memory_order_acquire); }
        U Load() const { return value.load(std::memory_order_acquire); }
        void Store(const U& latest) {
            if (kLockFree) {
                value.store(latest, std::memory_order_release);
                has.store(true, std::memory_order_release);
            }
        }

        std::atomic<U> value{};
        std::atomic<bool> has{false};
    };

    struct Subscription {
        explicit Subscription(const Callback& subscriberCallback) : callback(subscriberCallback) {}
        const Callback callback;
        std::atomic<bool> active{true};
    };

    enum class EventKind {
        kPublish,  // a value that differs from the one before: delivered to every subscriber
        kReplace,  // an equal value: replayed to later subscribers, delivered to nobody
        kSubscribe,
    };

    struct Event {
        EventKind kind = EventKind::kPublish;
        std::shared_ptr<const T> value;
        std::shared_ptr<Subscription> subscription;
    };

    // What delivering takes, made by the first subscription (or the first equal value that is another
    // object, which later subscribers must receive). Guarded by mutex_ unless said otherwise.
    struct Delivery {
        // A buffer that nothing else refers to, holding a copy of the value; buffers are reused, so a
        // published value costs one assignment and, once the buffers exist, no allocation. Every
        // reference to a buffer is taken and dropped under mutex_, so a buffer seen unshared here is read
        // by no one.
        template <typename TValue>
        std::shared_ptr<const T> AcquireBuffer(TValue&& value) {
            for (auto& buffer : buffers) {
                if (buffer.use_count() == 1) {
                    *buffer = std::forward<TValue>(value);
                    return buffer;
                }
            }
            buffers.push_back(std::make_shared<T>(std::forward<TValue>(value)));
            return buffers.back();
        }

        void Push(EventKind kind, std::shared_ptr<const T> value, std::shared_ptr<Subscription> subscription) {
            if (queued == queue.size()) {
                std::vector<Event> grown(std::max<size_t>(4, queue.size() * 2));
                for (size_t i = 0; i < queued; ++i) {
                    grown[i] = std::move(queue[(head + i) % queue.size()]);
                }
                queue.swap(grown);
                head = 0;
            }
            Event& event = queue[(head + queued) % queue.size()];
            event.kind = kind;
            event.value = std::move(value);
            event.subscription = std::move(subscription);
            ++queued;
        }

        // The latest distinct value (what GetValue reads), the value buffers, the queue of events not
        // yet delivered and whether a thread is delivering.
        std::shared_ptr<const T> latest;
        std::vector<std::shared_ptr<T>> buffers;
        std::vector<Event> queue;
        size_t head = 0;
        size_t queued = 0;
        bool delivering = false;
        bool endedSubscriptions = false;
        // Whether the last value queued is an equal value other than latest.
        bool replayDiffers = false;
        // The last value published, replayed to a new subscriber (assigned under mutex_ by the
        // delivering thread).
        std::shared_ptr<const T> current;
        // Touched only by the delivering thread.
        std::vector<std::shared_ptr<Subscription>> subscribers;
    };

    // Reaches the property only while its owner (the property itself, or the object it lives in) lives.
    class SubscriptionDisposable : public tavrin::common::Disposable {
    public:
        SubscriptionDisposable(std::weak_ptr<const void> owner, HotObservableProperty* property,
                               std::shared_ptr<Subscription> subscription)
            : owner_(std::move(owner)), property_(property), subscription_(std::move(subscription)) {}

        ~SubscriptionDisposable() override {
            subscription_->active.store(false, std::memory_order_release);
            subscription_.reset();
            if (const auto alive = owner_.lock()) {
                property_->OnSubscriptionEnded();
            }
        }

    private:
        const std::weak_ptr<const void> owner_;
        HotObservableProperty* const property_;
        std::shared_ptr<Subscription> subscription_;
    };

    // Held behind a pointer: hardly any property has one, and every property is as large as its fields.
    static std::unique_ptr<const ValueFilter> MakeValueFilter(const boost::optional<ValueFilter>& valueFilter) {
        return valueFilter ? std::make_unique<const ValueFilter>(*valueFilter) : nullptr;
    }

    // Under mutex_.
    const T* Latest() const {
        if (delivery_) {
            return delivery_->latest.get();
        }
        return value_ ? value_.get_ptr() : nullptr;
    }

    // Under mutex_: from here on the value lives in the delivery's buffers.
    Delivery& EnsureDelivery() {
        if (!delivery_) {
            delivery_.reset(new Delivery());
            if (value_) {
                delivery_->latest = delivery_->AcquireBuffer(std::move(*value_));
                delivery_->current = delivery_->latest;
                value_ = boost::none;
            }
        }
        return *delivery_;
    }

    void Publish(const T& value) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!delivery_) {
            // Nobody subscribed yet: nothing to deliver, only the value to keep.
            if (!value_ || !(*value_ == value)) {
                value_ = value;
                latestCopy_.Store(value);
                return;
            }
            if (Identity::IsSame(*value_, value)) {
                return;
            }
            EnsureDelivery();
        }
        Delivery& delivery = *delivery_;
        if (delivery.latest && *delivery.latest == value) {
            // The very same value as the one later subscribers would receive changes nothing.
            if (!delivery.replayDiffers && Identity::IsSame(*delivery.latest, value)) {
                return;
            }
            delivery.replayDiffers = !Identity::IsSame(*delivery.latest, value);
            delivery.Push(EventKind::kReplace, delivery.AcquireBuffer(value), nullptr);
        } else {
            delivery.latest = delivery.AcquireBuffer(value);
            latestCopy_.Store(value);
            delivery.replayDiffers = false;
            delivery.Push(EventKind::kPublish, delivery.latest, nullptr);
        }
        if (!delivery.delivering) {
            DeliverQueued(lock, delivery);
        }
    }

    void OnSubscriptionEnded() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!delivery_) {
            return;
        }
        Delivery& delivery = *delivery_;
        delivery.endedSubscriptions = true;
        if (!delivery.delivering) {
            DeliverQueued(lock, delivery);
        }
    }

    // Entered with the lock held by a thread that found no delivery under way; leaves with the lock held
    // once the queue is empty. The lock is released around every callback.
    static void DeliverQueued(std::unique_lock<std::mutex>& lock, Delivery& delivery) {
        delivery.delivering = true;
        for (;;) {
            if (delivery.endedSubscriptions) {
                delivery.endedSubscriptions = false;
                lock.unlock();
                RemoveEndedSubscriptions(&delivery.subscribers);
                lock.lock();
                continue;
            }
            if (delivery.queued == 0) {
                break;
            }
            Event& slot = delivery.queue[delivery.head];
            const EventKind kind = slot.kind;
            std::shared_ptr<Subscription> subscription = std::move(slot.subscription);
            if (kind != EventKind::kSubscribe) {
                delivery.current = std::move(slot.value);
            }
            slot.value.reset();
            delivery.head = (delivery.head + 1) % delivery.queue.size();
            --delivery.queued;
            std::shared_ptr<const T> value = delivery.current;
            lock.unlock();
            auto& subscribers = delivery.subscribers;
            if (kind == EventKind::kPublish) {
                for (size_t i = 0; i < subscribers.size(); ++i) {
                    Invoke(*subscribers[i], *value);
                }
            } else if (kind == EventKind::kSubscribe) {
                if (value) {
                    Invoke(*subscription, *value);
                }
                if (subscription->active.load(std::memory_order_acquire)) {
                    subscribers.push_back(std::move(subscription));
                }
            }
            subscription.reset();
            lock.lock();
            value.reset();
        }
        delivery.delivering = false;
    }

    static void Invoke(const Subscription& subscription, const T& value) {
        if (!subscription.active.load(std::memory_order_acquire)) {
            return;
        }
        try {
            subscription.callback(tavrin::common::ObservableChange<T>{value});
        } catch (const std::exception& exception) {
            ObservablePropertyFailureReporter::ReportFailedSubscriber(exception.what());
        } catch (...) {
            ObservablePropertyFailureReporter::ReportFailedSubscriber("unknown exception");
        }
    }

    // Only the delivering thread touches the subscriber list.
    static void RemoveEndedSubscriptions(std::vector<std::shared_ptr<Subscription>>* subscribers) {
        subscribers->erase(std::remove_if(subscribers->begin(), subscribers->end(),
                                          [](const std::shared_ptr<Subscription>& subscription) {
                                              return !subscription->active.load(std::memory_order_acquire);
                                          }),
                           subscribers->end());
    }

    const std::unique_ptr<const ValueFilter> valueFilter_;
    mutable std::mutex mutex_;
    // Guarded by mutex_: the value while nobody has subscribed, then the delivery state, which keeps it;
    // the owner of a property held inside another object, once bound (and then never changed).
    boost::optional<T> value_;
    std::unique_ptr<Delivery> delivery_;
    LatestCopy<T> latestCopy_;
    std::weak_ptr<const void> owner_;
    std::atomic<bool> ownerBound_{false};
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
