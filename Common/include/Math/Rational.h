#pragma once

#include "Common/Math/ThrowingInteger.h"

#include <cstdint>

#include <boost/rational.hpp>

namespace tavrin {
namespace math {

// An exact fraction whose arithmetic throws instead of overflowing; always in lowest terms with a
// positive denominator.
using Rational = boost::rational<ThrowingInteger<int64_t>>;

}  // namespace math
}  // namespace tavrin
