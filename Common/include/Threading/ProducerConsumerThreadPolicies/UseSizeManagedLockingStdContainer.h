#pragma once

#include "Common/System/IPrintable.h"
#include "Common/Threading/IBufferSizeManager.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// A queue guarded by the producer-consumer thread's mutex that is full when its size manager refuses
// an item. The manager is told about every item that leaves the queue.
template <typename T, typename OverflowPolicy, template <typename...> class Queue = std::deque>
class UseSizeManagedLockingStdContainer : public system::IPrintable {
public:
    explicit UseSizeManagedLockingStdContainer(std::shared_ptr<IBufferSizeManager<T>> sizeManager)
        : sizeManager_(std::move(sizeManager)) {}

    template <typename OnOverflow, typename Pct>
    void Push(T&& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        PushItem(item, onOverflow, pct, mutex);
    }

    template <typename OnOverflow, typename Pct>
    void Push(const T& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        T copy(item);
        PushItem(copy, onOverflow, pct, mutex);
    }

    bool TryPop(std::vector<T>* batch, std::mutex* mutex, size_t maximum) {
        batch->clear();
        std::lock_guard<std::mutex> lock(*mutex);
        const size_t count = std::min(maximum, queue_.size());
        const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(count);
        std::move(queue_.begin(), end, std::back_inserter(*batch));
        queue_.erase(queue_.begin(), end);
        size_.store(queue_.size(), std::memory_order_relaxed);
        sizeManager_->OnMessagesRemovedFromBuffer(*batch);
        return count > 0;
    }

    void Clear(std::mutex* mutex) {
        std::vector<T> removed;
        {
            std::lock_guard<std::mutex> lock(*mutex);
            removed.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
            size_.store(0, std::memory_order_relaxed);
            sizeManager_->OnMessagesRemovedFromBuffer(removed);
        }
    }

    // Called with the mutex held.
    bool IsEmpty() const { return queue_.empty(); }

    void Print(std::ostream* stream) const override {
        *stream << "UseSizeManagedLockingStdContainer[Size=" << size_.load(std::memory_order_relaxed) << ", "
                << *sizeManager_ << "]";
    }

private:
    template <typename OnOverflow, typename Pct>
    void PushItem(T& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        const auto tryPush = [this, mutex](T& candidate, std::string* errorText) {
            std::lock_guard<std::mutex> lock(*mutex);
            // One stream reused under the mutex: building a stream per push costs more than the push.
            reason_.str(std::string());
            reason_.clear();
            if (sizeManager_->CanBufferMessage(candidate, &reason_)) {
                queue_.push_back(std::move(candidate));
                size_.store(queue_.size(), std::memory_order_relaxed);
                return true;
            }
            *errorText += reason_.str();
            return false;
        };
        const auto tryPopOne = [this, mutex](std::vector<T>* out) { return TryPop(out, mutex, 1); };
        OverflowPolicy().TryPushAndHandleOverflow(item, tryPush, tryPopOne, onOverflow, pct);
    }

    const std::shared_ptr<IBufferSizeManager<T>> sizeManager_;
    Queue<T> queue_;
    std::atomic<size_t> size_{0};
    // Guarded by the producer-consumer thread's mutex.
    std::ostringstream reason_;
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
