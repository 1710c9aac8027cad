#pragma once

#include <boost/container_hash/hash.hpp>

#include <cstddef>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The hash of a text's bytes, combined in order from a zero seed.
inline std::size_t HashText(const std::string& text) {
    return boost::hash_range(text.begin(), text.end());
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
