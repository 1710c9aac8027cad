#pragma once

#include "Common/Memory/RecyclingBlockPool.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace tavrin {
namespace memory {

// A standard allocator over a RecyclingBlockPool, for allocate_shared: the object and its reference
// counts take one pooled block and return it when the last reference, weak ones included, is gone.
// Requests larger than the pool's blocks go to the heap. Each allocation keeps the pool alive.
template <typename T>
class RecyclingAllocator {
public:
    using value_type = T;

    explicit RecyclingAllocator(std::shared_ptr<RecyclingBlockPool> pool) : pool_(std::move(pool)) {}
    template <typename U>
    RecyclingAllocator(const RecyclingAllocator<U>& other)  // NOLINT(google-explicit-constructor): rebinding
        : pool_(other.pool_) {}

    T* allocate(size_t count) {
        if (count > pool_->GetBlockSize() / sizeof(T)) {
            return static_cast<T*>(::operator new(count * sizeof(T)));
        }
        return static_cast<T*>(pool_->Take());
    }

    void deallocate(T* pointer, size_t count) {
        if (count > pool_->GetBlockSize() / sizeof(T)) {
            ::operator delete(pointer);
        } else {
            pool_->Give(pointer);
        }
    }

    template <typename U>
    bool operator==(const RecyclingAllocator<U>& other) const {
        return pool_ == other.pool_;
    }
    template <typename U>
    bool operator!=(const RecyclingAllocator<U>& other) const {
        return pool_ != other.pool_;
    }

private:
    template <typename>
    friend class RecyclingAllocator;

    std::shared_ptr<RecyclingBlockPool> pool_;
};

}  // namespace memory
}  // namespace tavrin
