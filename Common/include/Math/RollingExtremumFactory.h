#pragma once

#include "Common/Math/RollingExtremum.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace math {

class RollingExtremumFactory {
public:
    template <typename T>
    std::shared_ptr<IRollingMaximum<T>> CreateRollingMaximum(double factor) const {
        return std::make_shared<RollingExtremum<T, std::greater<double>>>(factor);
    }

    template <typename T>
    std::shared_ptr<IRollingMinimum<T>> CreateRollingMinimum(double factor) const {
        return std::make_shared<RollingExtremum<T, std::less<double>>>(factor);
    }
};

}  // namespace math
}  // namespace tavrin
