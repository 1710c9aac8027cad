/*
 * Replaces asynchronous parts with direct calls: values, timeouts, stop reports and dispatched
 * work run on the thread that triggers them. Callbacks and timer handlers are copied or swapped
 * out under the mutex and called after it is released, so they can subscribe, unsubscribe or stop
 * a timer from inside without locking the same mutex twice. A test sets a value or fires a timer,
 * then reads the recorded reports, start counts or timeouts. Timers are created stopped and have
 * to be started before a plain Fire reaches their handlers.
 */
#pragma once

#include "Api/Express/IStreamMonitor.h"
#include "Api/Kovra/MediaStreamTrack.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Common/ObservableChange.h"
#include "SdkTest/ExpressFakeProtocol.h"
#include "SdkTest/FakeWebrtcMediaStream.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/ITimerFactory.h"
#include "Webrtc/IStreamOrigin.h"

#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A public observable whose value the test sets; every subscriber hears each value on the setting thread.
template <typename T>
class ExpressFakeObservable : public tavrin::common::Observable<T> {
    // Runs its action when destroyed, so dropping the pointer returned by Subscribe is what ends a
    // subscription.
    class Registration : public tavrin::common::Disposable {
    public:
        explicit Registration(std::function<void()> onDispose) : onDispose_(std::move(onDispose)) {}
        ~Registration() override { onDispose_(); }

    private:
        std::function<void()> onDispose_;
    };

public:
    using Callback = std::function<void(const tavrin::common::ObservableChange<T>&)>;

    // The registration may outlive the observable: it then has nothing left to remove itself from.
    std::unique_ptr<tavrin::common::Disposable> Subscribe(const Callback& callback) override {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // A std::function can't be compared with another, so the shared pointer gives the callback
        // an identity. Subscribing the same callable twice makes two slots, and disposing one
        // registration leaves the other in place.
        const auto slot = std::make_shared<Callback>(callback);
        state_->callbacks.push_back(slot);
        return std::make_unique<Registration>([weakState = std::weak_ptr<State>(state_), slot] {
            // The strong reference is taken before the lock and so released after it; the mutex
            // can't be destroyed while it is held.
            const auto state = weakState.lock();
            if (!state) {
                return;
            }
            std::lock_guard<std::mutex> lock(state->mutex);
            state->callbacks.erase(std::remove(state->callbacks.begin(), state->callbacks.end(), slot),
                                   state->callbacks.end());
        });
    }
    // Values are passed on but not stored. This stays false after SetValue, and a late subscriber
    // hears nothing of earlier values.
    bool HasValue() const override { return false; }
    T GetValue() const override { return T(); }
    T GetValueOrDefault() const override { return T(); }
    void SetValue(const T& value) override {
        std::vector<std::shared_ptr<Callback>> callbacks;
        {
            // Delivery works on a copy. A callback removed by an earlier one in the same round is
            // still called in that round, and its shared slot keeps the function alive until then.
            std::lock_guard<std::mutex> lock(state_->mutex);
            callbacks = state_->callbacks;
        }
        for (const auto& callback : callbacks) {
            (*callback)(tavrin::common::ObservableChange<T>{value});
        }
    }
    size_t SubscriberCount() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->callbacks.size();
    }

private:
    // Kept apart from the observable so that registrations can refer to it weakly.
    struct State {
        std::mutex mutex;
        std::vector<std::shared_ptr<Callback>> callbacks;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Records every report it receives.
class ExpressRecordingStreamMonitor : public api::express::IStreamMonitor {
public:
    void Report(const api::express::StreamMonitorMetric& metric, const MetricValue& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.emplace_back(metric, value);
    }
    std::vector<std::pair<api::express::StreamMonitorMetric, MetricValue>> Reports() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, so a test can index it without the lock while further reports arrive.
        return reports_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<api::express::StreamMonitorMetric, MetricValue>> reports_;
};

// A WebRTC track over a real stream origin, so that subscriptions to it receive what the test publishes.
class ExpressOriginTrack : public FakeWebrtcTrack {
public:
    // In the initialiser, the name before the parentheses is the member and the one inside is the
    // parameter. A fresh random id keeps two tracks of the same kind distinct.
    ExpressOriginTrack(protocol::sdp::SdpMediaValueType kind, std::shared_ptr<webrtc::IStreamOrigin> origin)
        : FakeWebrtcTrack(kind, boost::uuids::random_generator()()), origin(std::move(origin)) {}
    std::shared_ptr<webrtc::IStream> GetIStream() const override { return origin; }

    const std::shared_ptr<webrtc::IStreamOrigin> origin;
};

// A timer fired by the test. Like a timer on a strand, it reports its stop at once unless the stop comes
// from inside one of its own handlers; then the report waits until that handler has returned.
class ExpressFakeTimer : public environment::ITimer, public std::enable_shared_from_this<ExpressFakeTimer> {
public:
    void Fire() { Fire(false); }
    // A timeout already on its way when the timer was stopped.
    void FireEvenIfStopped() { Fire(true); }
    size_t Starts() const { return starts_; }

    // Firing doesn't stop the timer, so a started one can be fired repeatedly. If a handler calls
    // Stop, stopped_ becomes true while running_ is set, so the report is only marked as pending;
    // the remaining handlers of this round still run, and the report follows them.
    void Fire(bool evenIfStopped) {
        std::vector<TimeoutHandlerType> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopped_ && !evenIfStopped) {
                return;
            }
            handlers = timeoutHandlers_;
        }
        // Needs a timer owned by a shared_ptr, as the factory creates it. The reference also keeps
        // the timer alive if a handler drops the last other one.
        const auto self = shared_from_this();
        running_ = true;
        for (const auto& handler : handlers) {
            handler(self);
        }
        running_ = false;
        if (stopReportPending_) {
            // Cleared before reporting, so a stopped handler that starts and fires the timer again
            // doesn't meet the old mark.
            stopReportPending_ = false;
            ReportStop();
        }
    }

    void Stop() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A second Stop, or one before the first Start, reports nothing.
            if (stopped_) {
                return;
            }
            stopped_ = true;
        }
        if (running_) {
            stopReportPending_ = true;
        } else {
            ReportStop();
        }
    }
    void Start() override {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = false;
        // Restart comes through here as well, so Starts() counts both.
        ++starts_;
    }
    void Restart() override { Start(); }
    void SetRepeatInterval(const std::chrono::microseconds&) override {}
    void SetInitialTimeout(const std::chrono::microseconds&) override {}
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        timeoutHandlers_.push_back(handler);
    }
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType& handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        stoppedHandlers_.push_back(handler);
    }
    bool IsStopped() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::shared_ptr<ITimer> Unwrap() override { return shared_from_this(); }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return running_; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ExpressFakeTimer"; }

private:
    void ReportStop() {
        std::vector<StoppedHandlerType> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stopped handlers are used up by a report, while timeout handlers stay registered.
            // After another Start, a new stop is reported just to handlers registered since.
            handlers.swap(stoppedHandlers_);
        }
        const auto self = shared_from_this();
        for (const auto& handler : handlers) {
            handler(self);
        }
    }

    mutable std::mutex mutex_;
    std::vector<TimeoutHandlerType> timeoutHandlers_;
    std::vector<StoppedHandlerType> stoppedHandlers_;
    bool stopped_ = true;
    size_t starts_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopReportPending_{false};
};

// Hands out fake timers and keeps them for the test.
class ExpressFakeTimerFactory : public network::ITimerFactory {
public:
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                     const std::chrono::microseconds& repeatTimeout,
                                                     const char*) override {
        auto timer = std::make_shared<ExpressFakeTimer>();
        // One lock covers both additions, so timers[i] and timeouts[i] describe the same timer
        // even when several threads create them.
        std::lock_guard<std::mutex> lock(mutex_);
        timers.push_back(timer);
        timeouts.emplace_back(initialTimeout, repeatTimeout);
        return timer;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override {
        // A repeat timeout of zero is recorded for timers created without one.
        return CreateTimer(timeout, std::chrono::microseconds(0), description);
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ExpressFakeTimerFactory"; }

    std::mutex mutex_;
    std::vector<std::shared_ptr<ExpressFakeTimer>> timers;
    std::vector<std::pair<std::chrono::microseconds, std::chrono::microseconds>> timeouts;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
