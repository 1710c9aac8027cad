/*
 * Stores sample bytes as separate regions and translates an offset into the whole buffer to a
 * pointer within one region. Callers that want all bytes step forward by the returned length until
 * they reach the total.
 */
#include "Platform/Apple/BlockBuffer.h"

#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

BlockBuffer::BlockBuffer(std::vector<std::vector<uint8_t>> regions) : regions_(std::move(regions)) {
    for (const auto& region : regions_) {
        totalLength_ += region.size();
    }
}

OsStatus BlockBuffer::GetDataPointer(size_t offset, size_t* lengthAtOffset, size_t* totalLength,
                                     const uint8_t** dataPointer) const {
    size_t start = 0;
    for (const auto& region : regions_) {
        // With regions of 4 and 6 bytes, offset 5 fails 5 < 4, then passes 5 < 10: 5 bytes remain,
        // from index 1 of the second. An empty region matches no offset.
        if (offset < start + region.size()) {
            if (lengthAtOffset != nullptr) {
                *lengthAtOffset = start + region.size() - offset;
            }
            if (totalLength != nullptr) {
                *totalLength = totalLength_;
            }
            if (dataPointer != nullptr) {
                *dataPointer = region.data() + (offset - start);
            }
            return kNoError;
        }
        start += region.size();
    }
    return kBlockBufferBadOffsetParameter;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
