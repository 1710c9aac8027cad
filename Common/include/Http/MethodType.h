/*
 * Names the HTTP request methods with fixed 32-bit values and lets them be written to a stream.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace http {

enum class MethodType : int32_t {
    GET = 0,
    PUT = 1,
    POST = 2,
    DELETE = 3,
    HEAD = 4,
    OPTIONS = 5,
    TRACE = 6,
    CONNECT = 7,
};

std::ostream& operator<<(std::ostream& stream, const MethodType& method);

}  // namespace http
}  // namespace tavrin
