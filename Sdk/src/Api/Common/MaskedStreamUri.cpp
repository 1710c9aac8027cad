#include "Api/Common/MaskedStreamUri.h"

#include <cctype>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

namespace {

constexpr const char* kMaskedStreamUriMask = "***";

// Words whose presence in a parameter's name, in any case, marks its value as a credential.
constexpr const char* kMaskedStreamUriCredentialWords[] = {"token",      "secret", "password",  "passwd",
                                                           "credential", "auth",   "signature", "key"};

int MaskedStreamUriHexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Whether the parameter's name, percent-decoded and in lower case, holds a credential word.
bool IsMaskedStreamUriCredentialName(const std::string& uri, size_t begin, size_t end) {
    std::string name;
    name.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        char c = uri[i];
        if (c == '%' && i + 2 < end) {
            const int high = MaskedStreamUriHexDigit(uri[i + 1]);
            const int low = MaskedStreamUriHexDigit(uri[i + 2]);
            if (high >= 0 && low >= 0) {
                c = static_cast<char>(high * 16 + low);
                i += 2;
            }
        }
        name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    for (const char* word : kMaskedStreamUriCredentialWords) {
        if (name.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Writes uri[begin, end) with the user information of its authority, if any, as the mask.
void WriteMaskedStreamUriPrefix(std::ostream& stream, const std::string& uri, size_t end) {
    const size_t scheme = uri.find("://");
    if (scheme != std::string::npos && scheme < end) {
        const size_t authority = scheme + 3;
        size_t authorityEnd = uri.find('/', authority);
        if (authorityEnd == std::string::npos || authorityEnd > end) {
            authorityEnd = end;
        }
        const size_t at = uri.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
        if (at != std::string::npos && at >= authority && at < authorityEnd) {
            stream.write(uri.data(), static_cast<std::streamsize>(authority));
            stream << kMaskedStreamUriMask;
            stream.write(uri.data() + at, static_cast<std::streamsize>(end - at));
            return;
        }
    }
    stream.write(uri.data(), static_cast<std::streamsize>(end));
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MaskedStreamUri& masked) {
    const std::string& uri = masked.uri;
    const size_t query = uri.find_first_of("?#");
    if (query == std::string::npos) {
        WriteMaskedStreamUriPrefix(stream, uri, uri.size());
        return stream;
    }
    WriteMaskedStreamUriPrefix(stream, uri, query + 1);
    size_t position = query + 1;
    while (position <= uri.size()) {
        size_t end = uri.find_first_of("&;#", position);
        if (end == std::string::npos) {
            end = uri.size();
        }
        const size_t equals = uri.find('=', position);
        if (equals != std::string::npos && equals < end && IsMaskedStreamUriCredentialName(uri, position, equals)) {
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
