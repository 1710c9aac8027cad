#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Linux stand-in for a serial operation queue: one worker runs the operations in order.
class OperationQueue final {
public:
    explicit OperationQueue(std::string name);
    // Drops the operations not yet started and ends the worker.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    const std::string& GetName() const { return name_; }
    void AddOperation(std::function<void()> operation);
    void CancelAllOperations();
    // Returns once every operation queued before the call has run (not from the queue itself).
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    const std::string name_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::function<void()>> operations_;
    uint64_t added_ = 0;
    uint64_t finished_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
