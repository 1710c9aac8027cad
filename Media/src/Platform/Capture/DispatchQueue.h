#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace tavrin {
namespace threading {
class Thread;
}  // namespace threading

namespace media {
namespace platform {
namespace capture {

// Linux stand-in for a serial dispatch queue: one worker thread runs the work in submission order,
// one item at a time. The label of the queue running the calling thread is readable from inside it.
// The worker is a listed thread named after the label: a process that lets listed threads finish
// before it exits (the tests' main does) also waits for a queue that runs on after its release.
class DispatchQueue {
public:
    explicit DispatchQueue(std::string label);
    // Runs the work still queued, then ends the worker. Released by a block of its own, the queue
    // returns at once and its worker, still listed, finishes the queue after that block.
    ~DispatchQueue();

    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& GetLabel() const { return state_->label; }

    // Queues the work and returns at once.
    void Async(std::function<void()>&& work);
    // Runs the work on the queue and returns when it has run. Called from the queue itself it would
    // never return: that is a programming error and throws.
    void Sync(const std::function<void()>& work);

    bool RunningInThisThread() const;
    // The label of the queue whose worker is the calling thread; empty on any other thread.
    static const std::string& CurrentLabel();

    // Waits until no block of any queue is queued or running, for at most `timeout`; false when one
    // still is. The process's exit also waits so, for up to kExitWait, as a last resort: it runs
    // after the destruction of the statics made after the first queue (the logging library makes
    // some only at the first record), so a program must let its listed threads finish before it
    // returns from main.
    static bool WaitUntilIdle(std::chrono::milliseconds timeout);
    static constexpr std::chrono::milliseconds kExitWait{2000};

private:
    // Shared with the worker, so a queue released by its own last block ends cleanly.
    struct State {
        explicit State(std::string label) : label(std::move(label)) {}
        const std::string label;
        std::mutex mutex;
        std::condition_variable condition;
        std::deque<std::function<void()>> work;
        bool stopping = false;
        // Set by the worker once it has run the last of the work; announced on `ended`.
        bool finished = false;
        std::condition_variable ended;
    };

    static void Run(const std::shared_ptr<State>& state);

    const std::shared_ptr<State> state_;
    std::shared_ptr<threading::Thread> worker_;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
