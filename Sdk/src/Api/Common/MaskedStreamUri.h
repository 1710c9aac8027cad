#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// Writes a stream URI with its user information and the value of every credential parameter of its query
// and fragment as "***": a parameter whose name, percent-decoded and in any case, holds "token" ("streamToken",
// "streamTokenForLiveStream", ...), "secret", "password", "passwd", "credential", "auth", "signature" or "key".
// Parameters are separated by "&" or ";".
struct MaskedStreamUri {
    const std::string& uri;
};

std::ostream& operator<<(std::ostream& stream, const MaskedStreamUri& masked);

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
