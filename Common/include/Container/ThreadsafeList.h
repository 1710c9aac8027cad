#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrin {
namespace container {

// A singly linked list with one mutex per node (hand-over-hand locking). Visitors run with no lock
// held on a value kept alive by its own shared block, so they may call back into the list.
template <typename T>
class ThreadsafeList {
public:
    ThreadsafeList() : head_(std::make_shared<Node>()) {}
    ThreadsafeList(const ThreadsafeList&) = delete;
    ThreadsafeList& operator=(const ThreadsafeList&) = delete;

    ~ThreadsafeList() { Clear(); }

    void PushFront(T&& value) {
        auto node = std::make_shared<Node>();
        node->data = std::make_shared<T>(std::move(value));
        std::lock_guard<std::mutex> lock(head_->mutex);
        node->next = std::move(head_->next);
        head_->next = std::move(node);
        count_.fetch_add(1, std::memory_order_relaxed);
    }

    // Unlinks every node under the head's lock, then destroys the values newest first once the lock
    // is released: a value whose destruction adds to or clears this list does not wait for itself.
    void Clear() {
        std::shared_ptr<Node> detached;
        {
            std::lock_guard<std::mutex> headLock(head_->mutex);
            detached = std::move(head_->next);
            for (Node* node = detached.get(); node != nullptr; node = node->next.get()) {
                std::lock_guard<std::mutex> nodeLock(node->mutex);
                node->removed = true;
                count_.fetch_sub(1, std::memory_order_relaxed);
            }
        }
        // Unlinked nodes keep their next links for visitors standing on them; release them one by
        // one so a long chain is not torn down recursively.
        while (detached) {
            std::shared_ptr<Node> next;
            {
                std::lock_guard<std::mutex> nodeLock(detached->mutex);
                next = detached->next;
            }
            detached = std::move(next);
        }
    }

    // Calls visitor(const T&) for each element, newest first, with no lock held during the call.
    // Returns the number of elements visited.
    template <typename Visitor>
    uint64_t Visit(Visitor&& visitor) const {
        uint64_t visited = 0;
        std::shared_ptr<Node> current = head_;
        std::unique_lock<std::mutex> currentLock(current->mutex);
        while (current->next) {
            std::shared_ptr<Node> next = current->next;
            std::unique_lock<std::mutex> nextLock(next->mutex);
            currentLock.unlock();
            const std::shared_ptr<T> data = next->data;
            const bool removed = next->removed;
            nextLock.unlock();
            if (!removed) {
                visitor(static_cast<const T&>(*data));
                ++visited;
            }
            current = std::move(next);
            currentLock = std::unique_lock<std::mutex>(current->mutex);
        }
        return visited;
    }

    int32_t Size() const { return count_.load(std::memory_order_relaxed); }

private:
    struct Node {
        std::mutex mutex;
        std::shared_ptr<T> data;
        std::shared_ptr<Node> next;
        bool removed = false;
    };

    const std::shared_ptr<Node> head_;
    std::atomic<int32_t> count_{0};
};

}  // namespace container
}  // namespace tavrin
