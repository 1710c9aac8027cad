/*
 * Collects work from other threads for one owning thread, which runs it by calling RunPending,
 * RunFor or Run. One mutex guards the queue, the owner and the stop flag, and the condition
 * variable wakes a waiting loop for new work or a stop. All three loops check the owner first and
 * take items through RunOne, which releases the mutex while an item runs, so that work may itself
 * call Submit or Stop.
 */
#include "Common/Threading/Apple/MainQueue.h"

#include "Common/Exceptions/CaughtException.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"

#include <utility>

namespace tavrin {
namespace threading {
namespace apple {
namespace {

// Static initialisation runs on the thread that loads the program: its main thread.
MainQueue& loadedQueue = MainQueue::Instance();

}  // namespace

MainQueue& MainQueue::Instance() {
    // Never destroyed: threads still running while the process exits may queue work to it.
    static MainQueue* const queue = new MainQueue();
    return *queue;
}

// The first owner is whichever thread constructs the queue; BindToCallingThread can move the
// ownership later.
MainQueue::MainQueue()
    : owner_(std::this_thread::get_id()), logger_(std::make_shared<logging::Logger>("", boost::none, false)) {}

void MainQueue::Submit(std::function<void()>&& work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    condition_.notify_all();
}

bool MainQueue::IsMainThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return owner_ == std::this_thread::get_id();
}

void MainQueue::BindToCallingThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    owner_ = std::this_thread::get_id();
}

size_t MainQueue::RunPending() {
    CheckOwner("RunPending");
    std::unique_lock<std::mutex> lock(mutex_);
    // Fixed at entry, so work queued by the items waits for the next call: three items that each
    // queue another give a result of 3 and leave three pending.
    size_t remaining = queue_.size();
    size_t ran = 0;
    while (remaining-- > 0 && RunOne(lock)) {
        ++ran;
    }
    return ran;
}

size_t MainQueue::RunFor(const std::chrono::microseconds& timeout) {
    CheckOwner("RunFor");
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mutex_);
    // A stop requested before this point is cleared; only one made while the loop runs ends it.
    stopRequested_ = false;
    size_t ran = 0;
    while (!stopRequested_) {
        // The predicate is tested before the clock, so the deadline ends only a wait on an empty
        // queue. Items already queued run even with a zero timeout.
        if (!condition_.wait_until(lock, deadline, [this] { return !queue_.empty() || stopRequested_; })) {
            break;
        }
        if (!stopRequested_ && RunOne(lock)) {
            ++ran;
        }
    }
    return ran;
}

void MainQueue::Run() {
    CheckOwner("Run");
    std::unique_lock<std::mutex> lock(mutex_);
    stopRequested_ = false;
    while (true) {
        condition_.wait(lock, [this] { return !queue_.empty() || stopRequested_; });
        // Tested before taking an item, so work still queued at a stop stays for a later run.
        if (stopRequested_) {
            return;
        }
        RunOne(lock);
    }
}

void MainQueue::Stop() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between a loop's test of
        // the flag and its wait.
        std::lock_guard<std::mutex> lock(mutex_);
        stopRequested_ = true;
    }
    condition_.notify_all();
}

size_t MainQueue::GetPendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void MainQueue::CheckOwner(const char* operation) const {
    // Takes the non-recursive mutex itself, so callers must check before they lock.
    std::lock_guard<std::mutex> lock(mutex_);
    TAVRIN_CHECK(owner_ == std::this_thread::get_id(),
                 "MainQueue::" << operation << " called on thread ["
                               << Thread::GetThreadNameWithId(std::this_thread::get_id())
                               << "] which does not own the main queue");
}

// Runs the front item with the lock released; no error escapes into the queue.
bool MainQueue::RunOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty()) {
        return false;
    }
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
        work();
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "Work on the main queue threw " << exceptions::CaughtException::Describe();
    }
    // Destroys the captures before locking again: a destructor among them that calls Submit would
    // otherwise deadlock.
    work = nullptr;
    lock.lock();
    return true;
}

}  // namespace apple
}  // namespace threading
}  // namespace tavrin
