#pragma once

namespace tavrin {
namespace math {

// Makes running medians; holds no state.
class MedianFactory final {};

}  // namespace math
}  // namespace tavrin
