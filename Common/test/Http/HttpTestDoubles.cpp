#include "HttpTestDoubles.h"

namespace tavrin {
namespace http {
namespace test {

QueueDispatcher::QueueDispatcher() : thread_([state = state_] { Loop(state); }) {}

QueueDispatcher::~QueueDispatcher() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->condition.notify_all();
    if (RunningInThisThread()) {
        thread_.detach();  // the last owner let go inside a task; the loop ends on its own
    } else {
        thread_.join();
    }
}

void QueueDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    if (RunningInThisThread()) {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            ++state_->nesting;
            state_->maximumNesting = std::max(state_->maximumNesting, state_->nesting);
        }
        work();
        std::lock_guard<std::mutex> lock(state_->mutex);
        --state_->nesting;
        return;
    }
    Post(std::move(work), description);
}

void QueueDispatcher::Post(std::function<void()>&& work, const char*) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->queue.push_back(std::move(work));
    }
    state_->condition.notify_all();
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
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->condition.wait_for(lock, std::chrono::seconds(60),
                               [this] { return state_->queue.empty() && !state_->running; });
}

int QueueDispatcher::GetMaximumNesting() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->maximumNesting;
}

void QueueDispatcher::Loop(const std::shared_ptr<State>& state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->condition.wait(lock, [&state] { return state->stopping || !state->queue.empty(); });
        if (state->queue.empty()) {
            return;
        }
        auto work = std::move(state->queue.front());
        state->queue.pop_front();
        state->running = true;
        state->nesting = 1;
        state->maximumNesting = std::max(state->maximumNesting, 1);
        lock.unlock();
        work();
        work = nullptr;  // releases what the task held while the dispatcher may still be alive
        lock.lock();
        state->nesting = 0;
        state->running = false;
        state->condition.notify_all();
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
