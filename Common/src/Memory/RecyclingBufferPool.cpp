#include "Common/Memory/RecyclingBufferPool.h"

#include "Common/Memory/RecyclingBlockPool.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tavrin {
namespace memory {
namespace {

// Room at the front of each block for the reference counts of the shared pointer over its data.
constexpr size_t kControlBlockRoom = 64;
constexpr size_t kMinimumKept = 4;

// Places the shared pointer's control block at the front of the pooled block and gives the whole
// block back when the control block goes.
template <typename T>
class BlockFrontAllocator {
public:
    using value_type = T;

    BlockFrontAllocator(std::shared_ptr<RecyclingBlockPool> pool, void* block)
        : pool_(std::move(pool)), block_(block) {}
    template <typename U>
    BlockFrontAllocator(const BlockFrontAllocator<U>& other)  // NOLINT(google-explicit-constructor): rebinding
        : pool_(other.pool_), block_(other.block_) {}

    T* allocate(size_t count) {
        if (count * sizeof(T) <= kControlBlockRoom && alignof(T) <= alignof(std::max_align_t)) {
            return static_cast<T*>(block_);
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }

    void deallocate(T* pointer, size_t /*count*/) {
        // Copy first: the allocator itself lives inside the control block being released.
        const std::shared_ptr<RecyclingBlockPool> pool = pool_;
        void* const block = block_;
        if (pointer != block) {
            ::operator delete(pointer);
        }
        pool->Give(block);
    }

    template <typename U>
    bool operator==(const BlockFrontAllocator<U>& other) const {
        return block_ == other.block_;
    }
    template <typename U>
    bool operator!=(const BlockFrontAllocator<U>& other) const {
        return block_ != other.block_;
    }

private:
    template <typename>
    friend class BlockFrontAllocator;

    std::shared_ptr<RecyclingBlockPool> pool_;
    void* block_;
};

// The data is released with its block, through the allocator.
struct NoDelete {
    void operator()(uint8_t*) const {}
};

}  // namespace

RecyclingBufferPool::RecyclingBufferPool(size_t capacity, size_t maximumKeptBytes)
    : capacity_(capacity),
      blocks_(std::make_shared<RecyclingBlockPool>(
          kControlBlockRoom + capacity, std::max(kMinimumKept, maximumKeptBytes / (kControlBlockRoom + capacity)))) {}

size_t RecyclingBufferPool::GetKeptCount() const {
    return blocks_->GetKeptCount();
}

Buffer2 RecyclingBufferPool::CreateBuffer2(size_t size) const {
    TAVRIN_CHECK(size <= capacity_,
                 "Capacity [" << capacity_ << "] should be greater or equal than size [" << size << "]");
    void* const block = blocks_->Take();
    uint8_t* const data = static_cast<uint8_t*>(block) + kControlBlockRoom;
    // Zeroed so that no size change ever shows an earlier datagram.
    std::memset(data, 0, capacity_);
    std::shared_ptr<uint8_t> bytes;
    try {
        bytes = std::shared_ptr<uint8_t>(data, NoDelete(), BlockFrontAllocator<uint8_t>(blocks_, block));
    } catch (...) {
        blocks_->Give(block);
        throw;
    }
    return Buffer2(BufferFragment(std::move(bytes), capacity_, size, 0));
}

}  // namespace memory
}  // namespace tavrin
