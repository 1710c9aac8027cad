#include "Common/Http/MethodType.h"

namespace tavrin {
namespace http {
namespace {

constexpr int32_t kUnsetMethodValue = 255;

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MethodType& method) {
    switch (method) {
        case MethodType::GET:
            return stream << "GET";
        case MethodType::PUT:
            return stream << "PUT";
        case MethodType::POST:
            return stream << "POST";
        case MethodType::DELETE:
            return stream << "DELETE";
        case MethodType::HEAD:
            return stream << "HEAD";
        case MethodType::OPTIONS:
            return stream << "OPTIONS";
        case MethodType::TRACE:
            return stream << "TRACE";
        case MethodType::CONNECT:
            return stream << "CONNECT";
    }
    if (static_cast<int32_t>(method) == kUnsetMethodValue) {
        return stream << "<Unknown>";
    }
    return stream << "[Unknown tavrin::http::MethodType=" << static_cast<int32_t>(method) << "]";
}

}  // namespace http
}  // namespace tavrin
