/*
 * Bounds a producer-consumer queue by asking a size manager about each item instead of counting
 * items. Both pushes end in the overflow policy, which gets two callbacks: one tries to store the
 * item, the other removes the oldest. Each callback locks the mutex for itself, so the policy must
 * call them, and makes its reports, without this container holding the lock. The ring and the
 * published size change together under that mutex, and the manager is called under it too.
 */
#pragma once

#include "Common/Container/ItemRing.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/HeldMutexScope.h"
#include "Common/Threading/IBufferSizeManager.h"

#include <algorithm>
#include <atomic>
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
template <typename T, typename OverflowPolicy>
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

    // An empty queue gives false, though the manager is still called, with an empty batch.
    bool TryPop(std::vector<T>* batch, std::mutex* mutex, size_t maximum) {
        batch->clear();
        std::lock_guard<std::mutex> lock(*mutex);
        const size_t count = queue_.PopFront(maximum, batch);
        size_.store(queue_.Size(), std::memory_order_relaxed);
        sizeManager_->OnMessagesRemovedFromBuffer(*batch);
        return count > 0;
    }

    void Clear(std::mutex* mutex) {
        // Declared outside the locked block, so the items are destroyed after the mutex is
        // released.
        std::vector<T> removed;
        {
            std::lock_guard<std::mutex> lock(*mutex);
            queue_.PopFront(queue_.Size(), &removed);
            size_.store(0, std::memory_order_relaxed);
            sizeManager_->OnMessagesRemovedFromBuffer(removed);
        }
    }

    // Called with the mutex held.
    bool IsEmpty() const { return queue_.IsEmpty(); }

    void Print(std::ostream* stream) const override {
        *stream << "UseSizeManagedLockingStdContainer[Size=" << size_.load(std::memory_order_relaxed) << ", "
                << *sizeManager_ << "]";
    }

private:
    template <typename OnOverflow, typename Pct>
    void PushItem(T& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        // May run several times for one push: a refusal appends its reason and leaves the
        // candidate unmoved, so the policy can still retry or report it.
        const auto tryPush = [this, mutex](T& candidate, std::string* errorText) {
            std::lock_guard<std::mutex> lock(*mutex);
            // One stream reused under the mutex: building a stream per push costs more than the push.
            reason_.str(std::string());
            // str() replaces only the text; clear() resets the stream's error flags, which would
            // otherwise block later writes.
            reason_.clear();
            const HeldMutexScope held(mutex);
            if (sizeManager_->CanBufferMessage(candidate, &reason_)) {
                queue_.PushBack(std::move(candidate));
                size_.store(queue_.Size(), std::memory_order_relaxed);
                return true;
            }
            *errorText += reason_.str();
            return false;
        };
        // Going through TryPop tells the manager about the dropped item before the policy tries
        // the push again.
        const auto tryPopOne = [this, mutex](std::vector<T>* out) { return TryPop(out, mutex, 1); };
        OverflowPolicy().TryPushAndHandleOverflow(item, tryPush, tryPopOne, onOverflow, pct);
    }

    const std::shared_ptr<IBufferSizeManager<T>> sizeManager_;
    container::ItemRing<T> queue_;
    // Written under the mutex, but atomic so that Print can read it without locking.
    std::atomic<size_t> size_{0};
    // Guarded by the producer-consumer thread's mutex.
    std::ostringstream reason_;
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
