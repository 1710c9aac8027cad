#include "Api/Common/MaskedStreamUri.h"

#include <cctype>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

namespace {

constexpr const char* kMaskedStreamUriMask = "***";

// Whether the query parameter's name holds "token", in any case: "streamToken", "streamTokenForLiveStream"...
bool IsMaskedStreamUriTokenName(const std::string& uri, size_t begin, size_t end) {
    static const std::string kToken = "token";
    for (size_t start = begin; start + kToken.size() <= end; ++start) {
        size_t i = 0;
        while (i < kToken.size() && std::tolower(static_cast<unsigned char>(uri[start + i])) == kToken[i]) {
            ++i;
        }
        if (i == kToken.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MaskedStreamUri& masked) {
    const std::string& uri = masked.uri;
    const size_t query = uri.find_first_of("?#");
    if (query == std::string::npos) {
        return stream << uri;
    }
    stream.write(uri.data(), static_cast<std::streamsize>(query + 1));
    size_t position = query + 1;
    while (position <= uri.size()) {
        size_t end = uri.find_first_of("&#", position);
        if (end == std::string::npos) {
            end = uri.size();
        }
        const size_t equals = uri.find('=', position);
        if (equals != std::string::npos && equals < end && IsMaskedStreamUriTokenName(uri, position, equals)) {
            stream.write(uri.data() + position, static_cast<std::streamsize>(equals + 1 - position));
            stream << kMaskedStreamUriMask;
        } else {
            stream.write(uri.data() + position, static_cast<std::streamsize>(end - position));
        }
        if (end < uri.size()) {
            stream << uri[end];
        }
        position = end + 1;
    }
    return stream;
}

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
