#pragma once

#include <boost/container_hash/hash.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// The hash of a text's bytes, all of them at once.
inline std::size_t HashText(std::string_view text) {
    return std::hash<std::string_view>()(text);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
