#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace http {

// Content coding of a request body: gzip (RFC 1952) or zlib-wrapped deflate (RFC 1950).
enum class EncodingType : int32_t {
    None = 0,
    gzip = 1,
    deflate = 2,
};

std::ostream& operator<<(std::ostream& stream, const EncodingType& encoding);

}  // namespace http
}  // namespace tavrin
