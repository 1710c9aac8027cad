#include "Platform/Capture/DispatchQueue.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/Thread.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

namespace {

thread_local const void* currentState = nullptr;
thread_local const std::string* currentLabel = nullptr;

// The blocks of all queues from their queuing until they have run and let go of what they held.
// Never destroyed, so that a worker still running at exit finds it.
struct PendingBlocks {
    std::mutex mutex;
    std::condition_variable idle;
    size_t count = 0;
};

PendingBlocks& Pending() {
    static PendingBlocks* const pending = new PendingBlocks();
    return *pending;
}

void StartBlock() {
    PendingBlocks& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    ++pending.count;
}

void EndBlock() {
    PendingBlocks& pending = Pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (--pending.count == 0) {
        pending.idle.notify_all();
    }
}

// Registered once, with the first queue: statics made before it, the logging core among them, are
// destroyed after the wait; those made later are destroyed before it.
void WaitAtExit() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit([] { DispatchQueue::WaitUntilIdle(DispatchQueue::kExitWait); }); });
}

// An exception escaping a block ends the process, as on the platform; the worker's thread would
// otherwise end with it and leave the rest of the queue unrun.
void RunDispatchQueueBlock(std::function<void()>& work) noexcept {
    work();
    // What the block held goes before the block counts as ended.
    work = nullptr;
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label) : state_(std::make_shared<State>(std::move(label))) {
    WaitAtExit();
    worker_ = std::make_shared<threading::Thread>(
        state_->label, threading::NativeThreadAttributeSetterFactory().CreateNativeThreadAttributeSetter(), nullptr,
        std::make_shared<logging::Logger>("DispatchQueue", boost::none, false));
    worker_->StartAndInitializeThread([state = state_] { Run(state); });
}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->condition.notify_one();
    if (worker_->GetThreadId() == std::this_thread::get_id()) {
        // Released by a block of its own: the worker finishes the queue after this block returns,
        // listed until it has let go of all it held.
        worker_->Detach();
        return;
    }
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->finished; });
}

void DispatchQueue::Async(std::function<void()>&& work) {
    StartBlock();
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->work.push_back(std::move(work));
    }
    state_->condition.notify_one();
}

void DispatchQueue::Sync(const std::function<void()>& work) {
    TAVRIN_CHECK(!RunningInThisThread(), "Synchronous dispatch onto the current queue [" << state_->label << "]");
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    std::exception_ptr failure;
    Async([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneCondition.notify_one();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneCondition.wait(lock, [&] { return done; });
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool DispatchQueue::RunningInThisThread() const {
    return currentState == state_.get();
}

const std::string& DispatchQueue::CurrentLabel() {
    static const std::string kNone;
    return currentLabel != nullptr ? *currentLabel : kNone;
}

bool DispatchQueue::WaitUntilIdle(std::chrono::milliseconds timeout) {
    PendingBlocks& pending = Pending();
    std::unique_lock<std::mutex> lock(pending.mutex);
    return pending.idle.wait_for(lock, timeout, [&] { return pending.count == 0; });
}

void DispatchQueue::Run(const std::shared_ptr<State>& state) {
    currentState = state.get();
    currentLabel = &state->label;
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->condition.wait(lock, [&] { return state->stopping || !state->work.empty(); });
        if (state->work.empty()) {
            break;
        }
        auto work = std::move(state->work.front());
        state->work.pop_front();
        lock.unlock();
        RunDispatchQueueBlock(work);
        EndBlock();
        lock.lock();
    }
    currentState = nullptr;
    currentLabel = nullptr;
    state->finished = true;
    state->ended.notify_all();
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
