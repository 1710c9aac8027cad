#include "Media/Video/DimensionsMorphAnimationStrategy.h"

#include "Media/Video/IAnimatableDrawingPrimitive.h"

#include <cstdlib>

namespace tavrin {
namespace media {
namespace video {

namespace {

// The change of one axis this frame. Shrinking never goes below 0; growing is not limited at the
// maximum, a step past it is turned on the next frame.
int64_t ChangeAlongAxis(uint64_t size, uint64_t minimum, uint64_t maximum, int32_t* step) {
    const int32_t magnitude = std::abs(*step);
    if (size >= maximum) {
        *step = -magnitude;
        const auto size32 = static_cast<int32_t>(static_cast<uint32_t>(size));
        return magnitude > size32 ? -static_cast<int64_t>(size) : -static_cast<int64_t>(magnitude);
    }
    if (size > minimum) {
        return *step;
    }
    *step = magnitude;
    return magnitude;
}

}  // namespace

void DimensionsMorphAnimationStrategy::Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const {
    const auto dimensions = primitive->GetDimensions();
    const int64_t widthChange =
        ChangeAlongAxis(dimensions.width, minimumDimensions_.width, maximumDimensions_.width, &widthStep_);
    const int64_t heightChange =
        ChangeAlongAxis(dimensions.height, minimumDimensions_.height, maximumDimensions_.height, &heightStep_);
    primitive->SetDimensions({dimensions.width + static_cast<uint64_t>(widthChange),
                              dimensions.height + static_cast<uint64_t>(heightChange)});
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
