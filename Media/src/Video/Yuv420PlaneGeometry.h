#pragma once

#include "Pipeline/Video/Dimensions.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace media {
namespace video {

// The planes of a contiguous I420 frame without row padding: Y of width x height bytes, then U and V
// of ceil(width / 2) x ceil(height / 2) bytes each.
struct Yuv420PlaneGeometry {
    uint64_t lumaWidth = 0;
    uint64_t lumaHeight = 0;
    uint64_t chromaWidth = 0;
    uint64_t chromaHeight = 0;
    size_t lumaSize = 0;
    size_t chromaSize = 0;
    size_t totalSize = 0;

    static Yuv420PlaneGeometry For(const pipeline::video::Dimensions& dimensions) {
        Yuv420PlaneGeometry geometry;
        geometry.lumaWidth = dimensions.width;
        geometry.lumaHeight = dimensions.height;
        geometry.chromaWidth = (dimensions.width + 1) / 2;
        geometry.chromaHeight = (dimensions.height + 1) / 2;
        geometry.lumaSize = static_cast<size_t>(geometry.lumaWidth * geometry.lumaHeight);
        geometry.chromaSize = static_cast<size_t>(geometry.chromaWidth * geometry.chromaHeight);
        geometry.totalSize = geometry.lumaSize + 2 * geometry.chromaSize;
        return geometry;
    }
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
