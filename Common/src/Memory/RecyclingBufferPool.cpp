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

// Room at the front of each block for the reference counts of the shared pointer over its data and,
// behind them, the block's reference to its pool.
constexpr size_t kControlBlockRoom = 64;
constexpr size_t kPoolReferenceOffset = 48;
constexpr size_t kMinimumKept = 4;

using PoolReference = std::shared_ptr<RecyclingBlockPool>;
static_assert(kPoolReferenceOffset % alignof(PoolReference) == 0 &&
                  kPoolReferenceOffset + sizeof(PoolReference) <= kControlBlockRoom,
              "the pool reference fits behind the control block");

void* PoolReferenceRoom(void* block) {
    return static_cast<uint8_t*>(block) + kPoolReferenceOffset;
}

// The reference that CreateBuffer2 placed in the block.
PoolReference* PoolReferenceOf(void* block) {
    return std::launder(static_cast<PoolReference*>(PoolReferenceRoom(block)));
}

// Places the shared pointer's control block at the front of the pooled block and gives the whole
// block back when the control block goes. The one reference that keeps the pool alive lies in the
// block itself, so copies of the allocator, which the shared pointer makes several of, count nothing.
template <typename T>
class BlockFrontAllocator {
public:
    using value_type = T;

    explicit BlockFrontAllocator(void* block) : block_(block) {}
    template <typename U>
    BlockFrontAllocator(const BlockFrontAllocator<U>& other)  // NOLINT(google-explicit-constructor): rebinding
        : block_(other.block_) {}

    T* allocate(size_t count) {
        if (count * sizeof(T) <= kPoolReferenceOffset && alignof(T) <= alignof(std::max_align_t)) {
            return static_cast<T*>(block_);
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }

    void deallocate(T* pointer, size_t /*count*/) {
        // Copy first: the allocator itself lives inside the control block being released.
        void* const block = block_;
        if (pointer != block) {
            ::operator delete(pointer);
        }
        GiveBack(block);
    }

    // Returns the block to its pool, then lets go of the block's reference to the pool.
    static void GiveBack(void* block) {
        PoolReference* const stored = PoolReferenceOf(block);
        const PoolReference pool = std::move(*stored);
        stored->~PoolReference();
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
    new (PoolReferenceRoom(block)) PoolReference(blocks_);
    std::shared_ptr<uint8_t> bytes;
    try {
        bytes = std::shared_ptr<uint8_t>(data, NoDelete(), BlockFrontAllocator<uint8_t>(block));
    } catch (...) {
        BlockFrontAllocator<uint8_t>::GiveBack(block);
        throw;
    }
    return Buffer2(BufferFragment(std::move(bytes), capacity_, size, 0));
}

}  // namespace memory
}  // namespace tavrin
