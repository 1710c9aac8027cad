#pragma once

#include "Common/Memory/ProcessPoolAllocator.h"

#include <cstddef>

namespace tavrin {
namespace memory {

// The block of the process's pool that holds a T made by std::allocate_shared: the object, its reference
// counts with room to spare, rounded up to whole cache lines.
template <typename T>
constexpr size_t kPooledSharedBlockSize = (sizeof(T) + 32 + 63) / 64 * 64;

// The allocator that std::allocate_shared takes to put a T and its reference counts in one such block.
template <typename T>
using PooledSharedAllocator = ProcessPoolAllocator<T, kPooledSharedBlockSize<T>>;

}  // namespace memory
}  // namespace tavrin
