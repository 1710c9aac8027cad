#pragma once

#include <boost/optional.hpp>

namespace tavrin {
namespace math {

// A maximum that follows higher samples at once and decays towards lower ones.
template <typename T>
class IRollingMaximum {
public:
    virtual ~IRollingMaximum() = default;

    virtual void Reset() = 0;
    // Adds a sample; returns the new current value.
    virtual T Add(T value) = 0;
    virtual boost::optional<T> GetMaximum() const = 0;
};

}  // namespace math
}  // namespace tavrin
