#pragma once

#include <atomic>
#include <mutex>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// Runs a step once: the first run that returns normally sets the flag; a run that throws leaves it
// clear, so the next call runs the step again. Concurrent first calls are serialised.
class RetriedOnceFlag {
public:
    template <typename Step>
    void Run(Step&& step) {
        if (done_.load()) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (!done_.load()) {
            step();
            done_.store(true);
        }
    }

private:
    std::atomic<bool> done_{false};
    std::mutex mutex_;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
