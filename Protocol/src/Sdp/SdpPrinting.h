#pragma once

#include <boost/optional.hpp>

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// Writes an optional's value, or "N/A" when it is absent.
template <typename T>
std::ostream& PrintOptional(std::ostream& stream, const boost::optional<T>& value) {
    if (value) {
        return stream << *value;
    }
    return stream << "N/A";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
