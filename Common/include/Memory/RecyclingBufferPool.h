#pragma once

#include "Common/Memory/Buffer2.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace memory {

class RecyclingBlockPool;

// Zeroed buffers of one capacity whose blocks, reference counts included, go back to a pool when
// the last reference to them is gone, on whichever thread that is: once buffers circulate, making
// one allocates nothing. Blocks outstanding when the pool is destroyed stay valid.
class RecyclingBufferPool {
public:
    // Keeps returned blocks up to about maximumKeptBytes, and at least a few.
    RecyclingBufferPool(size_t capacity, size_t maximumKeptBytes);

    // One fragment of size bytes (at most the capacity) over a zeroed block of the capacity.
    Buffer2 CreateBuffer2(size_t size) const;

    size_t GetCapacity() const { return capacity_; }
    size_t GetKeptCount() const;

private:
    const size_t capacity_;
    const std::shared_ptr<RecyclingBlockPool> blocks_;
};

}  // namespace memory
}  // namespace tavrin
