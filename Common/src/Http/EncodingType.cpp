#include "Common/Http/EncodingType.h"

namespace tavrin {
namespace http {

std::ostream& operator<<(std::ostream& stream, const EncodingType& encoding) {
    switch (encoding) {
        case EncodingType::None:
            return stream << "None";
        case EncodingType::gzip:
            return stream << "gzip";
        case EncodingType::deflate:
            return stream << "deflate";
    }
    return stream << "[Unknown tavrin::http::EncodingType=" << static_cast<int32_t>(encoding) << "]";
}

}  // namespace http
}  // namespace tavrin
