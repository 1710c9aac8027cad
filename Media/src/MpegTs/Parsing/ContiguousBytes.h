#pragma once

#include "Common/Memory/IBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// A byte range of a buffer at one address, found in one visit of the buffer: readers then take every
// field from the pointer, with the bounds checked once, instead of one virtual read per field.
class ContiguousBytes final {
public:
    // The bytes [offset, offset + length) of buffer: where one piece of the buffer holds them all, that
    // piece's own storage (no copy), valid while the buffer lives; otherwise they are copied into
    // scratch, which holds length bytes. Null when the range does not lie inside the buffer.
    static const uint8_t* Of(const memory::IBuffer& buffer, size_t offset, size_t length, uint8_t* scratch) {
        Range range{offset, length, scratch, 0, nullptr};
        // The function object holds one pointer, so visiting allocates nothing.
        Range* const state = &range;
        buffer.Visit([state](const uint8_t* data, size_t size) { state->Take(data, size); });
        if (range.taken != length) {
            return nullptr;
        }
        return range.direct != nullptr ? range.direct : scratch;
    }

private:
    struct Range {
        size_t skip;
        size_t length;
        uint8_t* scratch;
        size_t taken;
        const uint8_t* direct;

        void Take(const uint8_t* data, size_t size) {
            if (taken == length) {
                return;
            }
            if (skip >= size) {
                skip -= size;
                return;
            }
            data += skip;
            size -= skip;
            skip = 0;
            if (taken == 0 && size >= length) {
                direct = data;
                taken = length;
                return;
            }
            const size_t count = std::min(size, length - taken);
            std::memcpy(scratch + taken, data, count);
            taken += count;
        }
    };
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
