#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The memory layout of a planar frame stored as one block: plane 0, 1 and 2 one after the other,
// rows unpadded. Counts of a plane the format does not have are 0.
struct YuvDimensions {
    uint64_t planeHeights[3] = {0, 0, 0};
    uint64_t planeSizes[3] = {0, 0, 0};
    // Bytes per row, which is also the row stride.
    uint64_t planeWidths[3] = {0, 0, 0};
    // Divisor of a luma-space pixel offset for each plane.
    uint64_t planeSubsampling[3] = {0, 0, 0};
    uint64_t totalSize = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
