#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// The bytes of an encoded sample, held in one or more contiguous regions one after the other.
class BlockBuffer final {
public:
    explicit BlockBuffer(std::vector<std::vector<uint8_t>> regions);

    // The byte at offset, how many bytes follow it in its region and the length of the whole buffer;
    // kBlockBufferBadOffsetParameter at or beyond the end.
    OsStatus GetDataPointer(size_t offset, size_t* lengthAtOffset, size_t* totalLength,
                            const uint8_t** dataPointer) const;
    size_t GetDataLength() const { return totalLength_; }

private:
    std::vector<std::vector<uint8_t>> regions_;
    size_t totalLength_ = 0;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
