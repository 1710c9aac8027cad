#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The memory of the line and attribute values that one read of a description makes: taken from a
// few large blocks instead of one heap allocation per value, and given back all at once when the
// last value made from it is gone. A value kept longer than its description keeps the blocks.
//
// A read opens a Scope on its thread; MakeSdpValue then places values in the scope's arena, and
// makes them on the heap as make_shared does where no scope is open (a codec called on its own).
//
// The arena counts its values itself: the scope's thread counts what it hands out without atomics
// and adds the count when the scope ends; a value given back, on any thread, takes one off. The
// scope holds a large share of its own until then, so the count cannot reach zero early.
//
// A description or a section (SdpValueGivesBackInBatch) gives back the values it holds in one
// batch: while it is destroyed, the values of the first arena its thread gives back to are counted
// without atomics and taken off that arena at once at the end. Until then they still count, so no
// other thread's release can free the arena under the batch.
class SdpValueArena {
public:
    static constexpr std::size_t kBlockBytes = 16 * 1024;

    SdpValueArena(const SdpValueArena&) = delete;
    SdpValueArena& operator=(const SdpValueArena&) = delete;

    // Memory for one value; only ever called by the thread that holds the arena's scope. Inline but
    // for the taking of a new block.
    void* Allocate(std::size_t size, std::size_t alignment) {
        char* const start = Aligned(next_, alignment);
        if (__builtin_expect(start + size > end_, 0)) {
            return AllocateInNewBlock(size, alignment);
        }
        next_ = start + size;
        ++handedOut_;
        return start;
    }
    // One value's memory given back, on any thread; the last one frees the arena.
    void Release() {
        Batch& batch = batch_;
        if (batch.arena == this) {
            ++batch.released;
            return;
        }
        if (batch.open && batch.arena == nullptr) {
            batch.arena = this;
            batch.released = 1;
            return;
        }
        ReleaseMany(1);
    }

    // Counts the calling thread's releases into one batch until it ends; a batch opened inside
    // another belongs to the outer one.
    class ReleaseBatch {
    public:
        ReleaseBatch() : outermost_(!batch_.open) { batch_.open = true; }
        ~ReleaseBatch() {
            if (outermost_) {
                EndBatch();
            }
        }
        ReleaseBatch(const ReleaseBatch&) = delete;
        ReleaseBatch& operator=(const ReleaseBatch&) = delete;

    private:
        const bool outermost_;
    };

    // Makes the calling thread's values come from a new arena until it ends; scopes nest. The first
    // block holds at least `firstBlockBytes`, so a read that knows what it needs takes one block.
    class Scope {
    public:
        explicit Scope(std::size_t firstBlockBytes = kBlockBytes);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SdpValueArena* const previous_;
        SdpValueArena* const arena_;
    };

    // The arena of the calling thread's innermost scope; null outside every scope.
    static SdpValueArena* Current() { return current_; }

private:
    struct Block {
        Block* previous;
    };

    // The calling thread's open batch: the arena it counts for, once one is given back to, and how
    // many of that arena's values it holds back.
    struct Batch {
        bool open;
        SdpValueArena* arena;
        int64_t released;
    };

    static inline thread_local SdpValueArena* current_ = nullptr;
    static inline thread_local Batch batch_{false, nullptr, 0};

    // The share of the open scope: more than a scope could ever hand out.
    static constexpr int64_t kScopeShare = int64_t{1} << 62;

    SdpValueArena() = default;
    ~SdpValueArena() = default;

    static char* Aligned(char* next, std::size_t alignment) {
        const auto address = reinterpret_cast<std::uintptr_t>(next);
        return reinterpret_cast<char*>((address + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1));
    }
    // Memory for one value at the start of a new block.
    [[gnu::noinline]] void* AllocateInNewBlock(std::size_t size, std::size_t alignment);
    // An arena placed at the start of its first block.
    static SdpValueArena* Create(std::size_t firstBlockBytes);
    // Adds what the scope handed out and gives back the scope's share.
    void EndScope();
    // Takes `count` values off; the last ones free the arena.
    void ReleaseMany(int64_t count) {
        if (references_.fetch_sub(count, std::memory_order_acq_rel) == count) {
            Destroy();
        }
    }
    // Closes the thread's batch and takes what it held back off its arena.
    static void EndBatch();
    void Destroy();

    std::atomic<int64_t> references_{kScopeShare};
    // Values handed out since the scope began, counted by the scope's thread alone.
    int64_t handedOut_ = 0;
    // The blocks after the first, newest first.
    Block* block_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

class Sdp;
class SdpMedia;

// The values whose destruction gives back the values they hold in one batch: a description and its
// sections, which hold the lines of a level each.
template <typename T>
struct SdpValueGivesBackInBatch : std::false_type {};
template <>
struct SdpValueGivesBackInBatch<Sdp> : std::true_type {};
template <>
struct SdpValueGivesBackInBatch<SdpMedia> : std::true_type {};

// The allocator of the values placed in an arena: each value's memory counts once in the arena,
// from its allocation to its deallocation; copies of the allocator count nothing.
template <typename T>
class SdpValueArenaAllocator {
public:
    using value_type = T;

    explicit SdpValueArenaAllocator(SdpValueArena* arena) : arena_(arena) {}
    template <typename U>
    SdpValueArenaAllocator(const SdpValueArenaAllocator<U>& other) : arena_(other.arena_) {}

    T* allocate(std::size_t count) { return static_cast<T*>(arena_->Allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T* /*pointer*/, std::size_t /*count*/) { arena_->Release(); }
    template <typename U>
    void destroy(U* value) {
        if constexpr (SdpValueGivesBackInBatch<U>::value) {
            const SdpValueArena::ReleaseBatch batch;
            value->~U();
        } else {
            value->~U();
        }
    }

    template <typename U>
    bool operator==(const SdpValueArenaAllocator<U>& other) const {
        return arena_ == other.arena_;
    }
    template <typename U>
    bool operator!=(const SdpValueArenaAllocator<U>& other) const {
        return arena_ != other.arena_;
    }

private:
    template <typename U>
    friend class SdpValueArenaAllocator;

    SdpValueArena* arena_;
};

// A value made outside every scope (a builder's, a codec called on its own): out of line and cold,
// so that a read's code holds only the arena's way.
template <typename T, typename... Arguments>
[[gnu::cold, gnu::noinline]] std::shared_ptr<T> MakeSdpValueOnHeap(Arguments&&... arguments) {
    return std::make_shared<T>(std::forward<Arguments>(arguments)...);
}

// make_shared for the values a read makes: in the thread's arena while a read is under way. Always
// inline, so that the value's pointer and count reach the caller's slot in registers: handed back
// through a temporary, the two halves would be read back at once before their stores land.
template <typename T, typename... Arguments>
[[gnu::always_inline]] inline std::shared_ptr<T> MakeSdpValue(Arguments&&... arguments) {
    if (SdpValueArena* arena = SdpValueArena::Current(); __builtin_expect(arena != nullptr, 1)) {
        return std::allocate_shared<T>(SdpValueArenaAllocator<T>(arena), std::forward<Arguments>(arguments)...);
    }
    return MakeSdpValueOnHeap<T>(std::forward<Arguments>(arguments)...);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
