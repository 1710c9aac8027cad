#include "Rtcp/Parsing/RtcpCompoundArena.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

template <typename T>
constexpr size_t AlignedSizeOf() {
    return (sizeof(T) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

// The size of the blocks that are kept for the next compound: enough for the compounds of a session
// (reports, descriptions and feedback of a few hundred bytes); larger ones get a block of their own.
constexpr size_t kStandardBlockSize = 4096;

// One block kept per thread, given back by the last object of a compound to die there and taken by
// the next compound read there. Plain values, so that they stay usable while the thread's objects
// are destroyed; the closer frees the block at the thread's end and stops the keeping.
thread_local void* spareBlock = nullptr;
thread_local bool spareClosed = false;

struct SpareBlockCloser {
    ~SpareBlockCloser() {
        ::operator delete(spareBlock);
        spareBlock = nullptr;
        spareClosed = true;
    }
};
thread_local SpareBlockCloser spareBlockCloser;

void* TakeBlock(size_t size) {
    if (size == kStandardBlockSize && spareBlock != nullptr) {
        return std::exchange(spareBlock, nullptr);
    }
    return ::operator new(size);
}

void GiveBackBlock(void* block, size_t size) {
    if (size == kStandardBlockSize && spareBlock == nullptr && !spareClosed) {
        // Registers the closer of this thread.
        static_cast<void>(&spareBlockCloser);
        spareBlock = block;
        return;
    }
    ::operator delete(block);
}

}  // namespace

RtcpCompoundArena::Scope::Scope(size_t capacity) : arena_(Create(capacity)), previous_(current_) {
    current_ = arena_;
}

RtcpCompoundArena::Scope::~Scope() {
    current_ = previous_;
    // What was made in the arena has not left this thread yet: no other thread counts with it, so
    // the scope's hold goes without a locked decrement.
    const size_t holders = arena_->holders_.load(std::memory_order_relaxed);
    if (holders == 1) {
        arena_->Free();
        return;
    }
    arena_->holders_.store(holders - 1, std::memory_order_relaxed);
}

RtcpCompoundArena* RtcpCompoundArena::Create(size_t capacity) {
    constexpr size_t kHeaderSize = AlignedSizeOf<RtcpCompoundArena>();
    const size_t size = std::max(kHeaderSize + capacity, kStandardBlockSize);
    auto* const block = static_cast<char*>(TakeBlock(size));
    const auto begin = reinterpret_cast<uintptr_t>(block + kHeaderSize);
    return new (block) RtcpCompoundArena(size, begin, reinterpret_cast<uintptr_t>(block + size));
}

RtcpCompoundArena::~RtcpCompoundArena() {
    while (overflow_ != nullptr) {
        Overflow* const next = overflow_->next;
        ::operator delete(static_cast<void*>(overflow_));
        overflow_ = next;
    }
}

void* RtcpCompoundArena::AllocateOverAligned(size_t size, size_t alignment) {
    const uintptr_t position = (next_ + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    const size_t taken = InGrains(size);
    used_ += size;
    if (position <= end_ && taken <= end_ - position) {
        next_ = position + taken;
        return reinterpret_cast<void*>(position);
    }
    return AllocateBeyond(size, alignment);
}

void* RtcpCompoundArena::AllocateBeyond(size_t size, size_t alignment) {
    constexpr size_t kHeaderSize = AlignedSizeOf<Overflow>();
    // Room for the piece in grains after the alignment's padding.
    const size_t room = std::max(InGrains(size) + alignment, kStandardBlockSize);
    auto* const block = static_cast<char*>(::operator new(kHeaderSize + room));
    overflow_ = new (block) Overflow{overflow_};
    next_ = reinterpret_cast<uintptr_t>(block + kHeaderSize);
    end_ = next_ + room;
    // Counted again below.
    used_ -= size;
    return Allocate(size, alignment);
}

void RtcpCompoundArena::ReleaseHolds(size_t count) {
    // The last holds, the usual case when a compound goes: no other holder is left to count with,
    // so they go without a locked decrement.
    if (holders_.load(std::memory_order_acquire) == count ||
        holders_.fetch_sub(count, std::memory_order_acq_rel) == count) {
        Free();
    }
}

void RtcpCompoundArena::Free() {
    const size_t size = blockSize_;
    this->~RtcpCompoundArena();
    GiveBackBlock(this, size);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
