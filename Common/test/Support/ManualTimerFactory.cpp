/*
 * Provides timers that run on a clock moved by hand. CreateTimer makes a timer, Start sets its due
 * time from the factory's clock and lists it in timers_, and AdvanceBy moves the clock and fires
 * what has come due on the calling thread. The list holds weak pointers, so whoever created a
 * timer must keep it alive. Where both locks are needed, the factory's is taken before the
 * timer's; handlers run with neither held, so they may start, stop or create timers.
 */
#include "CommonTest/ManualTimerFactory.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace tavrin {
namespace test {

class ManualTimer : public environment::ITimer, public std::enable_shared_from_this<ManualTimer> {
public:
    ManualTimer(std::weak_ptr<ManualTimerFactory> factory, std::chrono::microseconds initial,
                std::chrono::microseconds repeat, std::string name)
        : factory_(std::move(factory)), initial_(initial), repeat_(repeat), name_(std::move(name)) {}

    void Start() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Cleared even when the factory is gone, in which case the timer never comes due.
            stopped_ = false;
        }
        if (auto factory = factory_.lock()) {
            // Factory first, then timer, the order AdvanceBy follows through IsDue; the reverse
            // could deadlock.
            std::lock_guard<std::mutex> factoryLock(factory->mutex_);
            std::lock_guard<std::mutex> lock(mutex_);
            due_ = factory->now_ + initial_;
            started_ = true;
        }
        if (auto factory = factory_.lock()) {
            // Schedule takes the factory's lock itself, so the block above must have released it.
            factory->Schedule(shared_from_this());
        }
    }
    // The entry stays in timers_; IsDue passes over it while started_ is false.
    void Stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = false;
        stopped_ = true;
    }
    void Restart() override {
        Stop();
        Start();
    }
    void SetRepeatInterval(const std::chrono::microseconds& interval) override {
        std::lock_guard<std::mutex> lock(mutex_);
        repeat_ = interval;
    }
    // Read only by Start, so a running timer keeps its due time.
    void SetInitialTimeout(const std::chrono::microseconds& timeout) override {
        std::lock_guard<std::mutex> lock(mutex_);
        initial_ = timeout;
    }
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = handler;
    }
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    // False before the first Start and also after a one-shot has fired; only Stop makes it true.
    bool IsStopped() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        std::lock_guard<std::mutex> lock(mutex_);
        disposables_.push_back(std::move(disposable));
    }
    std::shared_ptr<ITimer> Unwrap() override { return shared_from_this(); }

    // Work runs at once on the caller's thread, so Post too returns only after it has finished.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "ManualTimer[Name=" << name_ << "]"; }

    // Called with the factory's lock held: whether the timer is due at `now`, and when.
    bool IsDue(std::chrono::microseconds now, std::chrono::microseconds* due) const {
        std::lock_guard<std::mutex> lock(mutex_);
        *due = due_;
        return started_ && due_ <= now;
    }

    // Runs the handler unless the timer was stopped since it was found due; re-arms a repeat.
    bool Fire(std::chrono::microseconds now) {
        TimeoutHandlerType handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Checked again because a handler run earlier in the same advance may have stopped or
            // restarted this timer.
            if (!started_ || due_ > now) {
                return false;
            }
            // The next due time counts from the last one, not from now, so late firing causes no
            // drift: due at 10 with repeat 10, fired at 15, gives 20. Re-arming before the handler
            // runs lets a Stop or Restart inside it have the last word.
            if (repeat_.count() > 0) {
                due_ += repeat_;
            } else {
                started_ = false;
            }
            handler = handler_;
        }
        if (handler) {
            handler(shared_from_this());
        }
        return true;
    }

private:
    const std::weak_ptr<ManualTimerFactory> factory_;
    mutable std::mutex mutex_;
    std::chrono::microseconds initial_;
    std::chrono::microseconds repeat_;
    const std::string name_;
    std::chrono::microseconds due_{0};
    bool started_ = false;
    bool stopped_ = false;
    TimeoutHandlerType handler_;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables_;
};

std::shared_ptr<environment::ITimer> ManualTimerFactory::CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                                     const std::chrono::microseconds& repeatTimeout,
                                                                     const char* description) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        created_.emplace_back(initialTimeout, description != nullptr ? description : "");
    }
    // weak_from_this is empty unless a shared_ptr owns the factory, and then the timer would never
    // come due.
    return std::make_shared<ManualTimer>(weak_from_this(), initialTimeout, repeatTimeout,
                                         description != nullptr ? description : "");
}

std::shared_ptr<environment::ITimer> ManualTimerFactory::CreateTimer(const std::chrono::microseconds& timeout,
                                                                     const char* description) {
    return CreateTimer(timeout, std::chrono::microseconds(0), description);
}

void ManualTimerFactory::Schedule(const std::shared_ptr<ManualTimer>& timer) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.push_back(timer);
}

// Fires each entry found due at most once, even when several repeats have passed: from 0 with
// initial and repeat 10, a step of 35 fires once and leaves 20 due, which the next call fires even
// for a duration of 0. Handlers see the clock at the end of the step, so a restart there with
// initial 10 is due at 45. The result also counts timers without a handler.
size_t ManualTimerFactory::AdvanceBy(const std::chrono::microseconds& duration) {
    std::vector<std::pair<std::chrono::microseconds, std::shared_ptr<ManualTimer>>> due;
    std::chrono::microseconds now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += duration;
        now = now_;
        for (const auto& weak : timers_) {
            std::chrono::microseconds dueTime;
            const auto timer = weak.lock();
            if (timer && timer->IsDue(now, &dueTime)) {
                due.emplace_back(dueTime, timer);
            }
        }
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& weak) { return weak.expired(); }),
                      timers_.end());
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t fired = 0;
    // A timer first started by one of these handlers is not in the list, so it waits for the next
    // call even with a timeout of 0.
    for (const auto& entry : due) {
        if (entry.second->Fire(now)) {
            ++fired;
        }
    }
    return fired;
}

std::chrono::microseconds ManualTimerFactory::Now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

size_t ManualTimerFactory::GetCreatedTimerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return created_.size();
}

std::vector<std::pair<std::chrono::microseconds, std::string>> ManualTimerFactory::GetCreatedTimers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return created_;
}

void ManualTimerFactory::Dispatch(std::function<void()>&& work, const char*) {
    work();
}

void ManualTimerFactory::Post(std::function<void()>&& work, const char*) {
    work();
}

void ManualTimerFactory::Print(std::ostream* stream) const {
    *stream << "ManualTimerFactory[]";
}

}  // namespace test
}  // namespace tavrin
