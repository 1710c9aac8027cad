#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// Writes a stream URI with the value of every token parameter of its query and fragment ("streamToken",
// "streamTokenForLiveStream", ...: any name holding "token", in any case) as "***".
struct MaskedStreamUri {
    const std::string& uri;
};

std::ostream& operator<<(std::ostream& stream, const MaskedStreamUri& masked);

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
