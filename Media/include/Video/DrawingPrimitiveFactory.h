#pragma once

namespace tavrin {
namespace media {
namespace video {

// Draws test and placeholder frames; holds no state.
class DrawingPrimitiveFactory final {};

}  // namespace video
}  // namespace media
}  // namespace tavrin
