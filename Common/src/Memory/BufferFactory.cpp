/*
 * Makes the memory blocks behind buffers, and the buffer objects that use them. Each block is
 * allocated together with its reference count by BlockAllocator, and AllocateBlock hands it out as
 * a shared pointer to the data alone. The two Make functions check capacity against size and
 * differ only in the object they wrap around the block. The ForOverwrite variants leave the first
 * size bytes unzeroed, so their callers must write those bytes before anyone reads them. Lists and
 * pairs of buffers become a CompositeBuffer, with no block allocated here.
 */
#include "Common/Memory/BufferFactory.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/PooledBlockSize.h"
#include "Common/System/Checks.h"
#include "Memory/CompositeBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tavrin {
namespace memory {
namespace {

constexpr uint32_t kPageSize = 4096;
constexpr size_t kBlockAlignment = alignof(std::max_align_t);
// Larger requests are refused before they reach the allocator (whose size arithmetic would wrap).
constexpr size_t kMaximumBlockSize = std::numeric_limits<size_t>::max() / 4;

// Buffer and composite objects with their reference counts, with room to spare: made per packet and
// often dropped on another thread, they take blocks of the process's pool.
using BufferObjectAllocator = PooledSharedAllocator<Buffer>;
using CompositeAllocator = PooledSharedAllocator<CompositeBuffer>;

// Empty on purpose of use: allocate_shared needs an object to construct, while the useful bytes
// lie behind the control block.
struct BlockHeader {};

// Places the reference count and the block in one allocation: the control block first, the
// data behind it at an aligned offset. The data address is handed back through dataOut.
template <typename T>
class BlockAllocator {
public:
    using value_type = T;

    // zeroFrom must not exceed capacity, or the length of the memset in allocate would wrap;
    // AllocateBlock ensures this with std::min.
    BlockAllocator(size_t capacity, size_t zeroFrom, uint8_t** dataOut)
        : capacity_(capacity), zeroFrom_(zeroFrom), dataOut_(dataOut) {}

    // allocate_shared rebinds the allocator to its own control block type, so the fields have to
    // survive a conversion between instantiations.
    template <typename U>
    BlockAllocator(const BlockAllocator<U>& other)  // NOLINT(google-explicit-constructor): rebinding
        : capacity_(other.capacity_), zeroFrom_(other.zeroFrom_), dataOut_(other.dataOut_) {}

    T* allocate(size_t count) {
        const size_t header = HeaderSize(count);
        // With both parts held to about a quarter of the size_t range, the sum header + capacity_
        // cannot wrap.
        if (capacity_ > kMaximumBlockSize || count > kMaximumBlockSize / sizeof(T)) {
            throw std::bad_alloc();
        }
        auto* memory = static_cast<uint8_t*>(::operator new(header + capacity_));
        // Zeroed from where the caller stops writing, so that no size change ever shows what the heap
        // held before.
        std::memset(memory + header + zeroFrom_, 0, capacity_ - zeroFrom_);
        *dataOut_ = memory + header;
        // The library sees just the start of the allocation, where it builds the control block;
        // the data address travels through dataOut_.
        return reinterpret_cast<T*>(memory);
    }

    // The pointer is the start of the whole allocation, so one delete releases the control block
    // and the data together.
    void deallocate(T* pointer, size_t /*count*/) { ::operator delete(pointer); }

    template <typename U>
    bool operator==(const BlockAllocator<U>& other) const {
        return capacity_ == other.capacity_;
    }
    template <typename U>
    bool operator!=(const BlockAllocator<U>& other) const {
        return !(*this == other);
    }

private:
    template <typename>
    friend class BlockAllocator;

    // Rounds the control block size up to the alignment so that the data starts aligned. With an
    // alignment of 16, 40 bytes become 55 / 16 * 16 = 48, and 48 stay 48.
    static size_t HeaderSize(size_t count) {
        return (count * sizeof(T) + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
    }

    size_t capacity_;
    size_t zeroFrom_;
    // Points to a local variable of AllocateBlock, so it may be used during allocate but not in
    // deallocate, which runs from the copy kept in the control block.
    uint8_t** dataOut_;
};

}  // namespace

// Picks the smaller of the next power of two and the next multiple of the page size. Size 100
// gives min(128, 4096) = 128, size 9000 gives min(16384, 12288) = 12288, and size 0 gives 0.
uint32_t BufferFactory::CalculateBufferCapacity(size_t size) const {
    TAVRIN_CHECK(size <= kMaximumBufferSize,
                 "Buffer size [" << size << "] should be less than or equal to [" << kMaximumBufferSize << "]");
    const auto value = static_cast<uint32_t>(size);
    uint32_t powerOfTwo = 0;
    if (value != 0) {
        // Starting from value - 1 keeps an exact power unchanged: 256 becomes 255, the shifts fill
        // the lower bits, and adding 1 gives 256 again.
        powerOfTwo = value - 1;
        powerOfTwo |= powerOfTwo >> 1;
        powerOfTwo |= powerOfTwo >> 2;
        powerOfTwo |= powerOfTwo >> 4;
        powerOfTwo |= powerOfTwo >> 8;
        powerOfTwo |= powerOfTwo >> 16;
        powerOfTwo += 1;
    }
    const uint32_t pageMultiple = value % kPageSize == 0 ? value : (value / kPageSize + 1) * kPageSize;
    return std::min(powerOfTwo, pageMultiple);
}

std::shared_ptr<uint8_t> BufferFactory::AllocateBlock(size_t size, size_t capacity, size_t overwritten) {
    // No capacity means no block, so callers have to expect a null data pointer for empty buffers.
    if (capacity == 0) {
        return nullptr;
    }
    try {
        uint8_t* data = nullptr;
        std::shared_ptr<BlockHeader> holder = std::allocate_shared<BlockHeader>(
            BlockAllocator<BlockHeader>(capacity, std::min(overwritten, capacity), &data));
        // The aliasing constructor shares the count of holder but points at the data, so the last
        // copy of this pointer frees the whole allocation.
        return std::shared_ptr<uint8_t>(std::move(holder), data);
    } catch (const std::bad_alloc& exception) {
        TAVRIN_FAIL("Failed to allocate buffer with size [" << size << "] bytes. Exception message: ["
                                                            << exception.what() << "]");
    }
}

Buffer2 BufferFactory::CreateBuffer2(size_t size, size_t capacity) const {
    // An overwritten count of 0 has the full capacity zeroed.
    return MakeBuffer2(size, capacity, 0);
}

Buffer2 BufferFactory::CreateBuffer2ForOverwrite(size_t size, size_t capacity) const {
    // Only the bytes from size to capacity are zeroed; the caller owes the rest.
    return MakeBuffer2(size, capacity, size);
}

Buffer2 BufferFactory::MakeBuffer2(size_t size, size_t capacity, size_t overwritten) {
    TAVRIN_CHECK(capacity >= size,
                 "Capacity [" << capacity << "] should be greater or equal than size [" << size << "]");
    return Buffer2(BufferFragment(AllocateBlock(size, capacity, overwritten), capacity, size, 0));
}

std::shared_ptr<Buffer> BufferFactory::CreateBuffer(size_t size, size_t capacity) const {
    return MakeBuffer(size, capacity, 0);
}

std::shared_ptr<Buffer> BufferFactory::CreateBufferForOverwrite(size_t size, size_t capacity) const {
    return MakeBuffer(size, capacity, size);
}

std::shared_ptr<Buffer> BufferFactory::MakeBuffer(size_t size, size_t capacity, size_t overwritten) {
    TAVRIN_CHECK(capacity >= size,
                 "Capacity [" << capacity << "] should be greater or equal than size [" << size << "]");
    // The block is allocated before the Buffer object; if the second allocation fails, the shared
    // pointer releases the block.
    std::shared_ptr<uint8_t> block = AllocateBlock(size, capacity, overwritten);
    try {
        return std::allocate_shared<Buffer>(BufferObjectAllocator(), size, capacity, std::move(block));
    } catch (const std::bad_alloc& exception) {
        TAVRIN_FAIL("Failed to allocate buffer with size [" << size << "] bytes. Exception message: ["
                                                            << exception.what() << "]");
    }
}

std::shared_ptr<const IBuffer> BufferFactory::CreateBuffer(
    const std::vector<std::shared_ptr<const IBuffer>>& buffers) const {
    return std::allocate_shared<CompositeBuffer>(CompositeAllocator(), buffers);
}

std::shared_ptr<const IBuffer> BufferFactory::CreateBuffer(
    std::vector<std::shared_ptr<const IBuffer>>&& buffers) const {
    return std::allocate_shared<CompositeBuffer>(CompositeAllocator(), std::move(buffers));
}

std::shared_ptr<const IBuffer> BufferFactory::CreateBuffer(std::shared_ptr<const IBuffer> first,
                                                           std::shared_ptr<const IBuffer> second) const {
    return std::allocate_shared<CompositeBuffer>(CompositeAllocator(), std::move(first), std::move(second));
}

}  // namespace memory
}  // namespace tavrin
