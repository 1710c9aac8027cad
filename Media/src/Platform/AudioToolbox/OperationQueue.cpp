/*
 * Runs queued functions one at a time, in the order added, on one worker thread. mutex_ guards the
 * deque and the counters, and one condition variable wakes both the worker and waiting callers.
 * added_ and finished_ only grow, so a waiter can compare against a snapshot.
 */
#include "Platform/AudioToolbox/OperationQueue.h"

#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// worker_ is declared last, so the members Run uses are constructed before the thread starts.
OperationQueue::OperationQueue(std::string name) : name_(std::move(name)), worker_([this] { Run(); }) {}

OperationQueue::~OperationQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        finished_ += operations_.size();
        operations_.clear();
    }
    condition_.notify_all();
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();
    } else {
        worker_.join();
    }
}

void OperationQueue::AddOperation(std::function<void()> operation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        operations_.push_back(std::move(operation));
        ++added_;
    }
    condition_.notify_all();
}

void OperationQueue::CancelAllOperations() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropped operations count as finished, or waiters would block for ever.
    finished_ += operations_.size();
    operations_.clear();
    condition_.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = added_;
    condition_.wait(lock, [this, target] { return finished_ >= target; });
}

void OperationQueue::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        condition_.wait(lock, [this] { return stopping_ || !operations_.empty(); });
        if (stopping_) {
            return;
        }
        auto operation = std::move(operations_.front());
        operations_.pop_front();
        // Unlocked so that the operation may itself call AddOperation; the mutex is not recursive.
        lock.unlock();
        operation();
        // Destroys the captures before the operation counts as finished.
        operation = nullptr;
        lock.lock();
        ++finished_;
        condition_.notify_all();
    }
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
