#include "HttpTestDoubles.h"

namespace tavrin {
namespace http {
namespace test {

QueueDispatcher::QueueDispatcher() : thread_([this] { Loop(); }) {}

QueueDispatcher::~QueueDispatcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    condition_.notify_all();
    if (RunningInThisThread()) {
        thread_.detach();  // the last owner let go inside a task
    } else {
        thread_.join();
    }
}

void QueueDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    if (RunningInThisThread()) {
        ++nesting_;
        maximumNesting_ = std::max(maximumNesting_, nesting_);
        work();
        --nesting_;
        return;
    }
    Post(std::move(work), description);
}

void QueueDispatcher::Post(std::function<void()>&& work, const char*) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    condition_.notify_all();
}

void QueueDispatcher::RunAndWait(const std::function<void()>& work) {
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    Post(
        [&] {
            work();
            std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
            doneCondition.notify_all();
        },
        "RunAndWait");
    std::unique_lock<std::mutex> lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
}

void QueueDispatcher::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait_for(lock, std::chrono::seconds(60), [this] { return queue_.empty() && !running_; });
}

void QueueDispatcher::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        condition_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        auto work = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        lock.unlock();
        nesting_ = 1;
        maximumNesting_ = std::max(maximumNesting_, nesting_);
        work();
        nesting_ = 0;
        lock.lock();
        running_ = false;
        condition_.notify_all();
    }
}

std::shared_ptr<environment::ITimer> ManualTimerFactory::CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                                     const std::chrono::microseconds&,
                                                                     const char* description) {
    return CreateTimer(initialTimeout, description);
}

std::shared_ptr<environment::ITimer> ManualTimerFactory::CreateTimer(const std::chrono::microseconds& timeout,
                                                                     const char*) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refuseTimers_) {
        return nullptr;
    }
    timers_.push_back(std::make_shared<Timer>(timeout));
    return timers_.back();
}

std::vector<std::shared_ptr<ManualTimerFactory::Timer>> ManualTimerFactory::GetTimers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_;
}

bool ManualTimerFactory::Timer::Fire() {
    TimeoutHandlerType handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) {
            return false;
        }
        started_ = false;
        handler = handler_;
    }
    if (handler) {
        handler(shared_from_this());
    }
    return true;
}

bool ManualTimerFactory::Timer::IsStarted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

void ManualTimerFactory::Timer::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = false;
}

void ManualTimerFactory::Timer::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
}

void ManualTimerFactory::Timer::RegisterTimeoutHandler(const TimeoutHandlerType& handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = handler;
}

}  // namespace test
}  // namespace http
}  // namespace tavrin
