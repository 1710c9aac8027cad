/*
 * Supplies helpers that let observable tests run without real clocks or dispatcher threads. One
 * helper records events as text and another counts subscriptions to a source, while the dispatcher
 * and timer fakes hold work back until the test releases it. Recorded and queued state is guarded
 * by mutexes, because events may come from other threads, and callbacks held by the fakes run
 * outside those locks so that they can call back in. Code under test receives the fakes through
 * their interfaces, and the test drives them through the extra methods.
 */
#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Threading/IDispatcher.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace observable {
namespace test {

using Disposable = std::unique_ptr<disposable::IDisposable>;
using IntObservable = IObservable<int, std::string>;
using IntSubject = ISubject<int, std::string>;
using IntSubscriber = Subscriber<int, std::string>;

// The three shared services, made as the SDK's context makes them.
struct Services {
    // The order of these members matters: the utilities are built from this factory, and the
    // observable factory from both, each through a default initialiser that reads the members
    // above it.
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<ObservableUtilities> utilities = std::make_shared<ObservableUtilities>(disposableFactory);
    std::shared_ptr<ObservableFactory> factory = std::make_shared<ObservableFactory>(utilities, disposableFactory);
};

// Records events as marble tokens: values as numbers, "|" for completion, "#<error>" for an error.
class Recorder {
public:
    // The callbacks capture this recorder by raw pointer, so it must outlive every subscription
    // made with them. The method's name hides the class template inside this class, which is why
    // the alias is used.
    IntSubscriber Subscriber() {
        return IntSubscriber([this](int value) { Add(std::to_string(value)); }, [this] { Add("|"); },
                             [this](const std::string& error) { Add("#" + error); });
    }

    void Add(const std::string& token) {
        std::lock_guard<std::mutex> lock(mutex_);
        tokens_.push_back(token);
    }

    std::string Text() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const auto& token : tokens_) {
            // Puts a space before each token except the first, so the tokens "1" and "|" become "1
            // |"; with no tokens the text is empty.
            text += (text.empty() ? "" : " ") + token;
        }
        return text;
    }

    // Completion and error tokens count as well as values: "1 |" counts as 2.
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return tokens_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> tokens_;
};

// A source over a subject that counts its live subscriptions and the subscriptions it ever had.
class CountingSource {
public:
    // The lambda copies the shared pointers instead of capturing this, so a subscription can
    // outlive the source object. It reads live_, total_ and subject_ while observable_ is being
    // initialised, so those three have to stay declared above it.
    explicit CountingSource(const Services& services)
        : subject_(services.factory->CreateSubject<int, std::string>()),
          observable_(services.factory->CreateObservable<int, std::string>(
              [subject = subject_, live = live_, total = total_, disposables = services.disposableFactory](
                  const std::shared_ptr<ISubscriber<int, std::string>>& subscriber) -> Disposable {
                  ++*live;
                  ++*total;
                  Disposable inner = subject->Subscribe(
                      IntSubscriber([subscriber](int value) { subscriber->OnNext(value); },
                                    [subscriber] { subscriber->OnCompleted(); },
                                    [subscriber](const std::string& error) { subscriber->OnError(error); }));
                  // A lambda holding a unique_ptr could only be moved; converting to a shared_ptr
                  // makes the dispose action below copyable.
                  std::shared_ptr<disposable::IDisposable> shared = std::move(inner);
                  // The live count drops when this action runs, not when a completion or error is
                  // forwarded. A finished but undisposed subscription can therefore still count as
                  // live.
                  return disposables->CreateAnyDisposable([shared, live] {
                      shared->Dispose();
                      --*live;
                  });
              })) {}

    const std::shared_ptr<IntSubject>& Subject() const { return subject_; }
    const std::shared_ptr<IntObservable>& Observable() const { return observable_; }
    int Live() const { return live_->load(); }
    // Never goes down: after two subscriptions, one of them disposed, Live() is 1 and Total() is
    // 2.
    int Total() const { return total_->load(); }

private:
    std::shared_ptr<std::atomic<int>> live_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> total_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<IntSubject> subject_;
    std::shared_ptr<IntObservable> observable_;
};

// A dispatcher whose work waits in a queue until the test runs it.
class ManualDispatcher : public threading::IDispatcher {
public:
    // Queues exactly as Post does, so work never runs inside the caller's Dispatch call.
    void Dispatch(std::function<void()>&& work, const char* description) override {
        Post(std::move(work), description);
    }

    void Post(std::function<void()>&& work, const char* description) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
        // Kept after the work has run, so Descriptions() gives the whole history and not just what
        // is pending. The description must not be null, since a std::string is built from it.
        descriptions_.emplace_back(description);
    }

    // Runs what is queued, including work queued meanwhile; returns how many ran.
    int RunAll() {
        int ran = 0;
        for (;;) {
            // Each item is taken out under the lock but run after its release. The mutex is not
            // recursive, so work that posts more work would otherwise deadlock.
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The queue is looked at again after each item, so one job that posts a second
                // gives a result of 2. Work that keeps posting itself would never let this return.
                if (queue_.empty()) {
                    return ran;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
            ++ran;
        }
    }

    size_t Pending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // An item being run by RunAll has already left the queue and is not included.
        return queue_.size();
    }

    std::vector<std::string> Descriptions() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return descriptions_;
    }

    // Stays false even for work called from RunAll, so code that asks is told it is not on the
    // dispatcher's thread.
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ManualDispatcher[]"; }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::string> descriptions_;
};

// A timer that fires only when the test says so.
class ManualTimer : public environment::ITimer, public std::enable_shared_from_this<ManualTimer> {
public:
    explicit ManualTimer(std::chrono::microseconds timeout) : timeout_(timeout) {}

    // Acts as one expiry: it does nothing before Start or after Stop, and marks the timer stopped,
    // so a second call has no effect. The timer must be owned by a shared_ptr, because the handler
    // receives shared_from_this().
    void Fire() {
        TimeoutHandlerType handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!started_ || stopped_) {
                return;
            }
            stopped_ = true;
            handler = handler_;
        }
        // Called on a copy with the lock released, so the handler may stop, query or re-register
        // on this timer. With no handler set, the timer still ends up stopped.
        if (handler) {
            handler(shared_from_this());
        }
    }

    std::chrono::microseconds Timeout() const { return timeout_; }
    bool Started() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }

    void Stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    void Start() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Does not clear stopped_, so a timer that was stopped or has fired cannot be revived by
        // starting it again.
        started_ = true;
    }
    bool IsStopped() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces any earlier handler; Fire uses the one registered last.
        handler_ = handler;
    }
    // Restarting and changing intervals have no effect, so the timeout a test reads is always the
    // one given at construction.
    void Restart() override {}
    void SetRepeatInterval(const std::chrono::microseconds&) override {}
    void SetInitialTimeout(const std::chrono::microseconds&) override {}
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::shared_ptr<ITimer> Unwrap() override { return shared_from_this(); }

    // Runs the work at once on the calling thread, unlike ManualDispatcher, which queues it.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ManualTimer[]"; }

private:
    // Constant after construction, so Timeout() reads it without taking the lock.
    const std::chrono::microseconds timeout_;
    mutable std::mutex mutex_;
    bool started_ = false;
    bool stopped_ = false;
    TimeoutHandlerType handler_;
};

// Hands out manual timers and keeps a reference to each, so a test can find the one created by the
// code under test and fire it.
class ManualTimerFactory : public network::ITimerFactory {
public:
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                     const std::chrono::microseconds&,
                                                     const char* description) override {
        // The second interval is ignored, so both overloads yield the same kind of one-shot timer
        // and are recorded in the same lists.
        return CreateTimer(initialTimeout, description);
    }

    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override {
        auto timer = std::make_shared<ManualTimer>(timeout);
        std::lock_guard<std::mutex> lock(mutex_);
        // Timer and name are added under one lock, so equal indexes in Timers() and Names() belong
        // together.
        timers_.push_back(timer);
        names_.emplace_back(description);
        return timer;
    }

    std::vector<std::shared_ptr<ManualTimer>> Timers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, so a test can loop over it and fire timers while handlers create new
        // ones.
        return timers_;
    }

    std::vector<std::string> Names() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_;
    }

    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ManualTimerFactory[]"; }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ManualTimer>> timers_;
    std::vector<std::string> names_;
};

// Spins until the condition holds; the tests that use it make it hold within microseconds.
template <typename Condition>
void WaitUntil(Condition condition) {
    // There is no time limit, so a condition that never holds hangs the test. It is polled without
    // any lock of its own, so it should read only synchronised state, such as Recorder::Count() or
    // an atomic.
    while (!condition()) {
        std::this_thread::yield();
    }
}

}  // namespace test
}  // namespace observable
}  // namespace tavrin
