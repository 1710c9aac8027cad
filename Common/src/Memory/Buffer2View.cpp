/*
 * Reports ranges and iterator steps that do not fit a buffer view, through debug assertions that
 * always fail when reached. The functions get plain numbers and change no state, so the caller
 * must test the condition first and do any clamping itself.
 */
#include "Common/Memory/Buffer2View.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace memory {

void Buffer2ViewChecks::WarnOffsetBeyondTotal(size_t offset, size_t total) {
    TAVRIN_DEBUG_ASSERT(false, "Offset [" << offset << "] cannot be greater than total buffer size [" << total
                                          << "]. Will set slice size to zero.");
}

// The message computes total - offset, so offset must not exceed total here; that case belongs to
// WarnOffsetBeyondTotal. For offset 6, size 10 and total 12 it announces a slice of 6.
void Buffer2ViewChecks::WarnSizeBeyondTotal(size_t offset, size_t size, size_t total) {
    TAVRIN_DEBUG_ASSERT(false, "Offset [" << offset << "] plus size [" << size
                                          << "] cannot be greater than total buffer size [" << total
                                          << "]. Will truncate slice size to [" << total - offset << "]");
}

void Buffer2ViewChecks::WarnAdvanceBeyondSize(size_t count, size_t size) {
    TAVRIN_DEBUG_ASSERT(false, "Cannot advance by [" << count << "] bytes when total size is [" << size << "]");
}

void Buffer2ViewChecks::WarnSliceOffsetBeyondSize(size_t offset, size_t size) {
    TAVRIN_DEBUG_ASSERT(false, "Offset [" << offset << "] cannot be greater than total view size [" << size << "]");
}

void Buffer2ViewChecks::WarnSliceSizeBeyondAvailable(size_t size, size_t offset, size_t available) {
    TAVRIN_DEBUG_ASSERT(false, "Attempting to slice [" << size << "] bytes at offset [" << offset << "] but only have ["
                                                       << available << "] available");
}

void Buffer2ViewChecks::WarnIteratorPastEnd() {
    TAVRIN_DEBUG_ASSERT(false, "Attempting to advance buffer fragment iterator past the end");
}

}  // namespace memory
}  // namespace tavrin
