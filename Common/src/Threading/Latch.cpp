#include "Common/Threading/Latch.h"

namespace tavrin {
namespace threading {

void Latch::Reset(uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = count;
    if (count_ == 0) {
        released_.notify_all();
    }
}

void Latch::CountDownAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ == 0) {
        return;
    }
    if (--count_ == 0) {
        released_.notify_all();
        return;
    }
    released_.wait(lock, [this] { return count_ == 0; });
}

uint64_t Latch::GetCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

}  // namespace threading
}  // namespace tavrin
