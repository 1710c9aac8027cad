#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace tavrin {
namespace network {

// One block for the completion handler of a socket's pending receive, so that the steady read loop
// needs no heap allocation for it. A request that does not fit, or comes while the block is in
// use, goes to the heap.
class SocketHandlerAllocator {
public:
    static constexpr size_t kBlockSize = 1024;

    SocketHandlerAllocator() = default;
    SocketHandlerAllocator(const SocketHandlerAllocator&) = delete;
    SocketHandlerAllocator& operator=(const SocketHandlerAllocator&) = delete;

    void* Allocate(size_t size) {
        if (size <= kBlockSize && !inUse_.exchange(true, std::memory_order_acquire)) {
            return block_;
        }
        return ::operator new(size);
    }

    void Deallocate(void* pointer) {
        if (pointer == block_) {
            inUse_.store(false, std::memory_order_release);
        } else {
            ::operator delete(pointer);
        }
    }

    bool IsInUse() const { return inUse_.load(std::memory_order_acquire); }

private:
    alignas(std::max_align_t) unsigned char block_[kBlockSize];
    std::atomic<bool> inUse_{false};
};

}  // namespace network
}  // namespace tavrin
