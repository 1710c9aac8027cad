#pragma once

#include <array>
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TAVRIN_POISON_BLOCK(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define TAVRIN_UNPOISON_BLOCK(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define TAVRIN_POISON_BLOCK(block, size) ((void)(block), (void)(size))
#define TAVRIN_UNPOISON_BLOCK(block, size) ((void)(block), (void)(size))
#endif

namespace tavrin {
namespace pipeline {

// Allocator for std::allocate_shared of payloads: a pipeline makes and drops one payload per stage
// and packet, all of one size, so each thread keeps a few freed blocks and hands them out again
// before it asks the heap. A block freed on another thread than the one that took it joins that
// thread's blocks; past kKeptBlocks a freed block goes back to the heap, so a thread that only
// frees keeps no more than that. Kept blocks are poisoned under AddressSanitizer, which still
// reports a use after free.
template <typename T>
class PayloadBlockAllocator {
public:
    using value_type = T;

    static constexpr size_t kKeptBlocks = 64;

    PayloadBlockAllocator() noexcept = default;
    template <typename U>
    PayloadBlockAllocator(const PayloadBlockAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count == 1) {
            Blocks& blocks = blocks_;
            if (blocks.count != 0) {
                void* block = blocks.kept[--blocks.count];
                TAVRIN_UNPOISON_BLOCK(block, sizeof(T));
                return static_cast<T*>(block);
            }
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }

    void deallocate(T* pointer, size_t count) noexcept {
        Blocks& blocks = blocks_;
        if (count == 1 && !blocks.closed && blocks.count < kKeptBlocks) {
            // The thread's blocks go back to the heap when it ends.
            drain_.Register();
            TAVRIN_POISON_BLOCK(pointer, sizeof(T));
            blocks.kept[blocks.count++] = pointer;
            return;
        }
        ::operator delete(pointer);
    }

    template <typename U>
    bool operator==(const PayloadBlockAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const PayloadBlockAllocator<U>&) const noexcept {
        return false;
    }

private:
    // Trivial, so it is there, zeroed, for the whole life of the thread, even after drain_ ran.
    struct Blocks {
        std::array<void*, kKeptBlocks> kept;
        size_t count;
        bool closed;
    };
    struct Drain {
        void Register() noexcept {}
        ~Drain() {
            Blocks& blocks = blocks_;
            while (blocks.count != 0) {
                void* block = blocks.kept[--blocks.count];
                TAVRIN_UNPOISON_BLOCK(block, sizeof(T));
                ::operator delete(block);
            }
            blocks.closed = true;
        }
    };

    static thread_local Blocks blocks_;
    static thread_local Drain drain_;
};

template <typename T>
thread_local typename PayloadBlockAllocator<T>::Blocks PayloadBlockAllocator<T>::blocks_{};
template <typename T>
thread_local typename PayloadBlockAllocator<T>::Drain PayloadBlockAllocator<T>::drain_;

}  // namespace pipeline
}  // namespace tavrin

#undef TAVRIN_POISON_BLOCK
#undef TAVRIN_UNPOISON_BLOCK
