#pragma once

#include <boost/optional.hpp>

namespace tavrin {
namespace math {

// A minimum that follows lower samples at once and decays towards higher ones.
template <typename T>
class IRollingMinimum {
public:
    virtual ~IRollingMinimum() = default;

    virtual void Reset() = 0;
    // Adds a sample; returns the new current value.
    virtual T Add(T value) = 0;
    virtual boost::optional<T> GetMinimum() const = 0;
};

}  // namespace math
}  // namespace tavrin
