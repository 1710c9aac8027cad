#pragma once

#include <cstddef>

namespace tavrin {
namespace memory {

// One contiguous piece of a buffer.
template <typename T>
struct BufferSegment {
    size_t length;
    T data;
};

}  // namespace memory
}  // namespace tavrin
