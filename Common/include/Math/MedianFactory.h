#pragma once

#include "Common/Math/Median.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace math {

// Makes running medians; holds no state.
class MedianFactory final {
public:
    template <typename T>
    std::shared_ptr<IMedian<T>> CreateMedian(std::chrono::microseconds window) const {
        return std::make_shared<Median<T>>(window);
    }
};

}  // namespace math
}  // namespace tavrin
