#include "Media/Video/PongAnimationStrategy.h"

#include "Media/Video/IAnimatableDrawingPrimitive.h"

#include <algorithm>
#include <cstdlib>

namespace tavrin {
namespace media {
namespace video {

namespace {

// The low 32 bits as a signed value: positions and sizes are moved in 32-bit arithmetic.
int32_t Low32(uint64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// One axis: turn at the edges, then move and keep within [0, bound - size]. A primitive larger than
// its bound ends at the negative bound - size, where it draws nothing.
int64_t MoveAlongAxis(int64_t position, uint64_t size, uint64_t bound, int32_t* velocity) {
    if (position == 0) {
        *velocity = std::abs(*velocity);
    } else if (static_cast<uint64_t>(position) + size >= bound) {
        *velocity = -std::abs(*velocity);
    }
    const int32_t moved =
        static_cast<int32_t>(static_cast<uint32_t>(Low32(position)) + static_cast<uint32_t>(*velocity));
    const int32_t limit =
        static_cast<int32_t>(static_cast<uint32_t>(Low32(bound)) - static_cast<uint32_t>(Low32(size)));
    return std::min(std::max(moved, 0), limit);
}

}  // namespace

void PongAnimationStrategy::Animate(const std::shared_ptr<IAnimatableDrawingPrimitive>& primitive) const {
    const Point offset = primitive->GetOffset();
    const auto dimensions = primitive->GetDimensions();
    const int64_t x = MoveAlongAxis(offset.x, dimensions.width, bounds_.width, &horizontalVelocity_);
    const int64_t y = MoveAlongAxis(offset.y, dimensions.height, bounds_.height, &verticalVelocity_);
    primitive->SetOffset(Point{x, y});
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
