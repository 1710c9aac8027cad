#pragma once

#include "Common/Memory/ProcessBlockPool.h"

#include <cstddef>
#include <new>
#include <type_traits>

namespace tavrin {
namespace memory {

// A stateless standard allocator over the process's pool of BlockSize-byte blocks, for
// allocate_shared: the object and its reference counts take one pooled block and give it back when
// the last reference, weak ones included, is gone. It holds nothing, so copies cost nothing and the
// control block carries no reference to the pool. Requests larger than a block go to the heap.
template <typename T, size_t BlockSize>
class ProcessPoolAllocator {
public:
    using value_type = T;
    using is_always_equal = std::true_type;

    template <typename U>
    struct rebind {
        using other = ProcessPoolAllocator<U, BlockSize>;
    };

    ProcessPoolAllocator() = default;
    template <typename U>
    ProcessPoolAllocator(const ProcessPoolAllocator<U, BlockSize>&) {}  // NOLINT(google-explicit-constructor)

    T* allocate(size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "pooled blocks have the heap's alignment");
        if (count * sizeof(T) > ProcessBlockPool<BlockSize>::kBlockSize) {
            return static_cast<T*>(::operator new(count * sizeof(T)));
        }
        return static_cast<T*>(ProcessBlockPool<BlockSize>::Instance().Take());
    }

    void deallocate(T* pointer, size_t count) {
        if (count * sizeof(T) > ProcessBlockPool<BlockSize>::kBlockSize) {
            ::operator delete(pointer);
        } else {
            ProcessBlockPool<BlockSize>::Instance().Give(pointer);
        }
    }

    template <typename U>
    bool operator==(const ProcessPoolAllocator<U, BlockSize>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const ProcessPoolAllocator<U, BlockSize>&) const {
        return false;
    }
};

}  // namespace memory
}  // namespace tavrin
