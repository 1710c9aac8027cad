#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tavrin {
namespace threading {

// Where a fixed number of threads meet: each counts down and waits until the count reaches 0.
// A latch at 0 lets every caller through at once.
class Latch final {
public:
    // Arms the latch for count arrivals.
    void Reset(uint64_t count);
    void CountDownAndWait();
    uint64_t GetCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    uint64_t count_ = 0;
};

}  // namespace threading
}  // namespace tavrin
