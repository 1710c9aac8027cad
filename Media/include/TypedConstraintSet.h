#pragma once

#include <boost/optional.hpp>

namespace tavrin {
namespace media {

// The four roles of a constraint set, read as one type.
template <typename T>
struct TypedConstraintSet {
    boost::optional<T> min;
    boost::optional<T> max;
    boost::optional<T> exact;
    boost::optional<T> ideal;
};

}  // namespace media
}  // namespace tavrin
