#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Moves a view past bytes a reader consumed, never past its end.
class DtlsViewCursor {
public:
    // The view without its first count bytes; false, with a warning and the view unchanged, when it
    // holds fewer.
    static bool TryAdvance(memory::Buffer2View<const uint8_t*>* view, size_t count) {
        const size_t size = view->GetSize();
        if (count > size) {
            TAVRIN_DEBUG_ASSERT(false, "The total length of a sliced buffer ["
                                           << count << "] cannot be greater than the buffer size [" << size << "]");
            return false;
        }
        *view = view->Slice(count, size - count);
        return true;
    }

    // Whether the view holds count bytes; a warning when it does not.
    static bool HasBytes(const memory::Buffer2View<const uint8_t*>& view, size_t count) {
        if (count > view.GetSize()) {
            TAVRIN_DEBUG_ASSERT(false, "The total length of a sliced buffer ["
                                           << count << "] cannot be greater than the buffer size [" << view.GetSize()
                                           << "]");
            return false;
        }
        return true;
    }
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
