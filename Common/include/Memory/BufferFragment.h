#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {

// One range of a shared storage block: the `size` bytes from `offset` of a block of `capacity` bytes.
// A slot of a Buffer2 is in use when it has data and a capacity; an empty slot is all null and 0.
struct BufferFragment {
    BufferFragment() = default;
    BufferFragment(std::shared_ptr<uint8_t> data, uint64_t capacity, uint64_t size, uint64_t offset)
        : data(std::move(data)), capacity(capacity), size(size), offset(offset) {}

    bool IsInUse() const { return data != nullptr && capacity != 0; }

    // The first byte of the fragment.
    uint8_t* GetBytes() const { return data.get() + offset; }

    // Room behind the fragment's bytes inside its block.
    uint64_t GetFreeRoom() const { return capacity - offset - size; }

    // Whether the range lies inside the block (and a block exists for a non-empty range).
    bool IsValid() const {
        return offset <= capacity && size <= capacity - offset && (data != nullptr || capacity == 0);
    }

    // Sets the size when it fits between offset and capacity; otherwise warns and keeps it.
    void SetSize(size_t newSize);

    std::shared_ptr<uint8_t> data;
    uint64_t capacity = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

}  // namespace memory
}  // namespace tavrin
