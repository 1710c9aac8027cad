#pragma once

#include "Common/Container/ItemRing.h"
#include "Common/System/IPrintable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// A bounded queue guarded by the producer-consumer thread's mutex; full at its maximum size. Its rings
// keep the slots of the largest size they have reached, so steady traffic allocates nothing.
template <typename T, typename OverflowPolicy>
class UseLockingStdContainer : public system::IPrintable {
public:
    explicit UseLockingStdContainer(size_t maximumSize) : maximumSize_(maximumSize) {}

    template <typename OnOverflow, typename Pct>
    void Push(T&& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        PushItem(item, onOverflow, pct, mutex);
    }

    template <typename OnOverflow, typename Pct>
    void Push(const T& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        T copy(item);
        PushItem(copy, onOverflow, pct, mutex);
    }

    // Replaces the batch's content with up to `maximum` items from the front, in queue order. For one
    // consumer at a time: a queue that fits in the batch is taken whole by exchanging rings under the
    // mutex and moved into the batch after it, so that producers do not wait while the items move.
    bool TryPop(std::vector<T>* batch, std::mutex* mutex, size_t maximum) {
        batch->clear();
        size_t capacity = 0;
        {
            std::lock_guard<std::mutex> lock(*mutex);
            if (queue_.IsEmpty()) {
                return false;
            }
            capacity = queue_.Capacity();
            if (queue_.Size() <= maximum && taken_.Capacity() >= capacity) {
                queue_.Swap(taken_);
                size_.store(0, std::memory_order_relaxed);
            } else {
                queue_.PopFront(maximum, batch);
                size_.store(queue_.Size(), std::memory_order_relaxed);
            }
        }
        taken_.PopFront(maximum, batch);
        // The ring that producers get at the next exchange holds as many items as theirs does now.
        taken_.Reserve(capacity);
        return true;
    }

    void Clear(std::mutex* mutex) {
        container::ItemRing<T> removed;
        {
            std::lock_guard<std::mutex> lock(*mutex);
            removed.Swap(queue_);
            size_.store(0, std::memory_order_relaxed);
        }
    }

    // The size as of the latest push or pop, read without the mutex.
    size_t GetApproximateSize() const { return size_.load(std::memory_order_relaxed); }

    // Called with the mutex held.
    bool IsEmpty() const { return queue_.IsEmpty(); }

    void Print(std::ostream* stream) const override {
        *stream << "UseLockingStdContainer[Size=" << size_.load(std::memory_order_relaxed) << "/" << maximumSize_
                << "]";
    }

private:
    template <typename OnOverflow, typename Pct>
    void PushItem(T& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        const auto tryPush = [this, mutex](T& candidate, std::string* errorText) {
            size_t size = 0;
            {
                std::lock_guard<std::mutex> lock(*mutex);
                size = queue_.Size();
                if (size < maximumSize_) {
                    queue_.PushBack(std::move(candidate));
                    size_.store(size + 1, std::memory_order_relaxed);
                    return true;
                }
            }
            // Appended piece by piece: a text that the caller reuses then needs no new allocation.
            errorText->append("Queue size [").append(std::to_string(size));
            errorText->append("] >= max size [").append(std::to_string(maximumSize_)).append("]");
            return false;
        };
        const auto tryPopOne = [this, mutex](std::vector<T>* out) { return TryPopOldest(out, mutex); };
        OverflowPolicy().TryPushAndHandleOverflow(item, tryPush, tryPopOne, onOverflow, pct);
    }

    // The overflow policy's pop, on a producer's thread: never touches the consumer's ring.
    bool TryPopOldest(std::vector<T>* out, std::mutex* mutex) {
        out->clear();
        std::lock_guard<std::mutex> lock(*mutex);
        if (queue_.PopFront(1, out) == 0) {
            return false;
        }
        size_.store(queue_.Size(), std::memory_order_relaxed);
        return true;
    }

    const uint64_t maximumSize_;
    container::ItemRing<T> queue_;
    // What the consumer took whole, on its way into the batch; used by the consumer only.
    container::ItemRing<T> taken_;
    // Kept beside the queue so Print can read it without the mutex.
    std::atomic<size_t> size_{0};
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
