#pragma once

#include "Sdk/Api/Common/ObservablePropertyFailureReporter.h"
#include "Sdk/Common/Observable.h"

#include "Common/System/Checks.h"

#include <boost/optional.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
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
        : valueFilter_(valueFilter) {
        latest_ = AcquireBuffer(initialValue);
        current_ = latest_;
    }

    explicit HotObservableProperty(const boost::optional<ValueFilter>& valueFilter) : valueFilter_(valueFilter) {}

    ~HotObservableProperty() override {
        std::lock_guard<std::mutex> lock(mutex_);
        latest_.reset();
        current_.reset();
        queue_.clear();
        buffers_.clear();
    }

    std::unique_ptr<tavrin::common::Disposable> Subscribe(const Callback& callback) override {
        auto subscription = std::make_shared<Subscription>(callback);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            Push(EventKind::kSubscribe, nullptr, subscription);
            if (!delivering_) {
                DeliverQueued(lock);
            }
        }
        return std::unique_ptr<tavrin::common::Disposable>(
            new SubscriptionDisposable(this->weak_from_this(), std::move(subscription)));
    }

    bool HasValue() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return latest_ != nullptr;
    }

    T GetValue() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        TAVRIN_CHECK(latest_ != nullptr, "Attempting to call GetValue on observable with no value");
        return *latest_;
    }

    T GetValueOrDefault() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return latest_ ? *latest_ : T();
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

private:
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

    class SubscriptionDisposable : public tavrin::common::Disposable {
    public:
        SubscriptionDisposable(std::weak_ptr<HotObservableProperty> property,
                               std::shared_ptr<Subscription> subscription)
            : property_(std::move(property)), subscription_(std::move(subscription)) {}

        ~SubscriptionDisposable() override {
            subscription_->active.store(false, std::memory_order_release);
            subscription_.reset();
            if (const auto property = property_.lock()) {
                property->OnSubscriptionEnded();
            }
        }

    private:
        const std::weak_ptr<HotObservableProperty> property_;
        std::shared_ptr<Subscription> subscription_;
    };

    void Publish(const T& value) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (latest_ && *latest_ == value) {
            Push(EventKind::kReplace, AcquireBuffer(value), nullptr);
        } else {
            latest_ = AcquireBuffer(value);
            Push(EventKind::kPublish, latest_, nullptr);
        }
        if (!delivering_) {
            DeliverQueued(lock);
        }
    }

    void OnSubscriptionEnded() {
        std::unique_lock<std::mutex> lock(mutex_);
        endedSubscriptions_ = true;
        if (!delivering_) {
            DeliverQueued(lock);
        }
    }

    // A buffer that nothing else refers to, holding a copy of the value; buffers are reused, so a
    // published value costs one assignment and, once the buffers exist, no allocation. Every reference
    // to a buffer is taken and dropped under mutex_, so a buffer seen unshared here is read by no one.
    std::shared_ptr<const T> AcquireBuffer(const T& value) {
        for (auto& buffer : buffers_) {
            if (buffer.use_count() == 1) {
                *buffer = value;
                return buffer;
            }
        }
        buffers_.push_back(std::make_shared<T>(value));
        return buffers_.back();
    }

    void Push(EventKind kind, std::shared_ptr<const T> value, std::shared_ptr<Subscription> subscription) {
        if (queued_ == queue_.size()) {
            std::vector<Event> grown(std::max<size_t>(4, queue_.size() * 2));
            for (size_t i = 0; i < queued_; ++i) {
                grown[i] = std::move(queue_[(head_ + i) % queue_.size()]);
            }
            queue_.swap(grown);
            head_ = 0;
        }
        Event& event = queue_[(head_ + queued_) % queue_.size()];
        event.kind = kind;
        event.value = std::move(value);
        event.subscription = std::move(subscription);
        ++queued_;
    }

    // Entered with the lock held by a thread that found no delivery under way; leaves with the lock held
    // once the queue is empty. The lock is released around every callback.
    void DeliverQueued(std::unique_lock<std::mutex>& lock) {
        delivering_ = true;
        for (;;) {
            if (endedSubscriptions_) {
                endedSubscriptions_ = false;
                lock.unlock();
                RemoveEndedSubscriptions();
                lock.lock();
                continue;
            }
            if (queued_ == 0) {
                break;
            }
            Event& slot = queue_[head_];
            const EventKind kind = slot.kind;
            std::shared_ptr<Subscription> subscription = std::move(slot.subscription);
            if (kind != EventKind::kSubscribe) {
                current_ = std::move(slot.value);
            }
            slot.value.reset();
            head_ = (head_ + 1) % queue_.size();
            --queued_;
            std::shared_ptr<const T> value = current_;
            lock.unlock();
            if (kind == EventKind::kPublish) {
                for (size_t i = 0; i < subscribers_.size(); ++i) {
                    Invoke(*subscribers_[i], *value);
                }
            } else if (kind == EventKind::kSubscribe) {
                if (value) {
                    Invoke(*subscription, *value);
                }
                if (subscription->active.load(std::memory_order_acquire)) {
                    subscribers_.push_back(std::move(subscription));
                }
            }
            subscription.reset();
            lock.lock();
            value.reset();
        }
        delivering_ = false;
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

    // Only the delivering thread touches subscribers_.
    void RemoveEndedSubscriptions() {
        subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                          [](const std::shared_ptr<Subscription>& subscription) {
                                              return !subscription->active.load(std::memory_order_acquire);
                                          }),
                           subscribers_.end());
    }

    const boost::optional<ValueFilter> valueFilter_;
    mutable std::mutex mutex_;
    // Guarded by mutex_: the latest distinct value (what GetValue reads), the value buffers, the queue of
    // events not yet delivered and whether a thread is delivering.
    std::shared_ptr<const T> latest_;
    std::vector<std::shared_ptr<T>> buffers_;
    std::vector<Event> queue_;
    size_t head_ = 0;
    size_t queued_ = 0;
    bool delivering_ = false;
    bool endedSubscriptions_ = false;
    // The last value published, replayed to a new subscriber (assigned under mutex_ by the delivering thread).
    std::shared_ptr<const T> current_;
    // Touched only by the delivering thread.
    std::vector<std::shared_ptr<Subscription>> subscribers_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
