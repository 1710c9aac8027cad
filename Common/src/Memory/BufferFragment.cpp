/*
 * Resizes a fragment within the room behind its offset: capacity 100 and offset 30 allow up to 70
 * bytes. A larger size asserts and changes nothing.
 */
#include "Common/Memory/BufferFragment.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace memory {

void BufferFragment::SetSize(size_t newSize) {
    const uint64_t room = offset <= capacity ? capacity - offset : 0;
    if (newSize > room) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot resize fragment with capacity [" << room << "] to [" << newSize << "]");
        return;
    }
    size = newSize;
}

}  // namespace memory
}  // namespace tavrin
