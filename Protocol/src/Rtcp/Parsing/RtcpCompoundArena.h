#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The storage of one read compound: one heap block that holds the message, its packets, their pieces
// and their lists, handed out in order and never given back one by one. The block lives while any
// object made in it (through MakeShared) does, and the reader's Scope; what does not fit comes from
// the heap and goes with the block. A block of the standard size is kept, one per thread, for the next
// compound. The readers make their objects in the arena of the Scope open on their thread, and on the
// heap when there is none (a packet read or built on its own).
class RtcpCompoundArena final : public std::pmr::memory_resource {
public:
    // Opens a new arena of the capacity for the readers of this thread until it ends; the previous
    // one, if any, comes back then. What is made in it reaches other threads only after it ends.
    class Scope {
    public:
        explicit Scope(size_t capacity);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RtcpCompoundArena* const arena_;
        RtcpCompoundArena* const previous_;
    };

    // An allocator that takes storage from the arena and holds the arena for as long as what it
    // allocated lives; only for std::allocate_shared, whose control block keeps its copy.
    template <typename T>
    class Allocator {
    public:
        using value_type = T;

        explicit Allocator(RtcpCompoundArena* arena) : arena_(arena) {}
        template <typename U>
        Allocator(const Allocator<U>& other) : arena_(other.arena_) {}  // NOLINT(google-explicit-constructor)

        T* allocate(size_t count) {
            arena_->Retain();
            return static_cast<T*>(arena_->Allocate(count * sizeof(T), alignof(T)));
        }
        // The storage goes with the block.
        void deallocate(T*, size_t) { arena_->Release(); }
        // The objects that go with this one give the arena back together, in one count when it ends.
        template <typename U>
        void destroy(U* object) {
            if (batchArena_ == arena_) {
                // Within a batch of the same arena already: that one gives them back.
                object->~U();
                return;
            }
            const ReleaseBatch batch(arena_);
            object->~U();
        }

        template <typename U>
        bool operator==(const Allocator<U>& other) const {
            return arena_ == other.arena_;
        }
        template <typename U>
        bool operator!=(const Allocator<U>& other) const {
            return arena_ != other.arena_;
        }

    private:
        template <typename>
        friend class Allocator;

        RtcpCompoundArena* arena_;
    };

    // Where the lists of the objects being read take their storage: the open arena, or the heap.
    static std::pmr::memory_resource* CurrentResource() {
        return current_ != nullptr ? current_ : std::pmr::get_default_resource();
    }

    // The object in the open arena, or on the heap when none is open.
    template <typename T, typename... Arguments>
    static std::shared_ptr<T> MakeShared(Arguments&&... arguments) {
        RtcpCompoundArena* const arena = current_;
        if (arena == nullptr) {
            return std::make_shared<T>(std::forward<Arguments>(arguments)...);
        }
        return std::allocate_shared<T>(Allocator<std::remove_cv_t<T>>(arena), std::forward<Arguments>(arguments)...);
    }

    // The bytes handed out so far from the block and beyond it.
    size_t GetUsedSize() const { return used_; }
    // The open arena of this thread; null when there is none.
    static const RtcpCompoundArena* Current() { return current_; }

    RtcpCompoundArena(const RtcpCompoundArena&) = delete;
    RtcpCompoundArena& operator=(const RtcpCompoundArena&) = delete;

private:
    // A further block from the heap for what does not fit, freed with the arena.
    struct Overflow {
        Overflow* next;
    };

    RtcpCompoundArena(size_t blockSize, uintptr_t begin, uintptr_t end)
        : blockSize_(blockSize), next_(begin), end_(end) {}
    ~RtcpCompoundArena() override;

    static RtcpCompoundArena* Create(size_t capacity);

    // Every piece takes a whole number of grains from a block that starts on one, so the next free
    // byte stays on a boundary of any fundamental alignment and a piece of one needs no rounding.
    static constexpr size_t kGrain = alignof(std::max_align_t);

    static constexpr size_t InGrains(size_t size) { return (size + kGrain - 1) & ~(kGrain - 1); }

    void* Allocate(size_t size, size_t alignment) {
        if (alignment > kGrain) {
            return AllocateOverAligned(size, alignment);
        }
        const size_t taken = InGrains(size);
        used_ += size;
        if (taken <= end_ - next_) {
            const uintptr_t position = next_;
            next_ = position + taken;
            return reinterpret_cast<void*>(position);
        }
        return AllocateBeyond(size, alignment);
    }
    void* AllocateOverAligned(size_t size, size_t alignment);
    void* AllocateBeyond(size_t size, size_t alignment);

    void* do_allocate(size_t size, size_t alignment) override { return Allocate(size, alignment); }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // The holds given back on this thread while an object of the arena is destroyed, counted without
    // a locked decrement and taken from the count at once when the outermost such destruction ends.
    // A hold given back late keeps the arena a little longer, never less. Opened only outside a batch
    // of the same arena; one of another arena is taken up again when this one ends.
    class ReleaseBatch {
    public:
        explicit ReleaseBatch(RtcpCompoundArena* arena) : previousArena_(batchArena_), previousCount_(batchCount_) {
            batchArena_ = arena;
            batchCount_ = 0;
        }
        ~ReleaseBatch() {
            RtcpCompoundArena* const arena = batchArena_;
            const size_t count = batchCount_;
            batchArena_ = previousArena_;
            batchCount_ = previousCount_;
            if (count != 0) {
                arena->ReleaseHolds(count);
            }
        }
        ReleaseBatch(const ReleaseBatch&) = delete;
        ReleaseBatch& operator=(const ReleaseBatch&) = delete;

    private:
        RtcpCompoundArena* const previousArena_;
        const size_t previousCount_;
    };

    // Only while the arena is open on its thread, before anything made in it has been handed out:
    // no other thread can hold it yet, so the count needs no locked increment.
    void Retain() { holders_.store(holders_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void Release() {
        if (batchArena_ == this) {
            ++batchCount_;
            return;
        }
        ReleaseHolds(1);
    }
    // The block goes when the last holds are given back.
    void ReleaseHolds(size_t count);
    void Free();

    // Initialised in place, so that every reader reaches it without a thread-local init call.
    static inline thread_local RtcpCompoundArena* current_ = nullptr;
    // The arena whose holds this thread gives back in a batch, and how many so far.
    static inline thread_local RtcpCompoundArena* batchArena_ = nullptr;
    static inline thread_local size_t batchCount_ = 0;

    // The Scope and every object made in the arena.
    std::atomic<size_t> holders_{1};
    // The size of the block that starts with the arena.
    const size_t blockSize_;
    // What is left of the last block.
    uintptr_t next_;
    uintptr_t end_;
    size_t used_ = 0;
    Overflow* overflow_ = nullptr;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
