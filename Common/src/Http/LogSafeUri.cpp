#include "Http/LogSafeUri.h"

namespace tavrin {
namespace http {
namespace {

// "user:password@" between the scheme's "//" and the path: keep the user, mask the password.
std::string MaskUserInformation(const std::string& beforeQuery) {
    const size_t authorityStart = beforeQuery.find("//");
    if (authorityStart == std::string::npos) {
        return beforeQuery;
    }
    const size_t begin = authorityStart + 2;
    const size_t end = beforeQuery.find('/', begin);
    const size_t at = beforeQuery.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < begin) {
        return beforeQuery;
    }
    const size_t colon = beforeQuery.find(':', begin);
    if (colon == std::string::npos || colon > at) {
        return beforeQuery;
    }
    return beforeQuery.substr(0, colon + 1) + LogSafeUri::kMask + beforeQuery.substr(at);
}

std::string MaskQuery(const std::string& query) {
    std::string masked;
    size_t begin = 0;
    while (begin <= query.size()) {
        size_t end = query.find('&', begin);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string parameter = query.substr(begin, end - begin);
        const size_t equals = parameter.find('=');
        if (begin != 0) {
            masked += '&';
        }
        if (equals == std::string::npos) {
            // A bare value ("?secret") is masked as a whole.
            masked += parameter.empty() ? parameter : LogSafeUri::kMask;
        } else {
            masked += parameter.substr(0, equals + 1);
            masked += LogSafeUri::kMask;
        }
        begin = end + 1;
    }
    return masked;
}

}  // namespace

std::string LogSafeUri::Mask(const std::string& uri) {
    const size_t fragment = uri.find('#');
    const std::string withoutFragment = uri.substr(0, fragment);
    const size_t question = withoutFragment.find('?');
    std::string masked = MaskUserInformation(withoutFragment.substr(0, question));
    if (question != std::string::npos) {
        masked += '?';
        masked += MaskQuery(withoutFragment.substr(question + 1));
    }
    if (fragment != std::string::npos) {
        masked += '#';
        masked += kMask;
    }
    return masked;
}

}  // namespace http
}  // namespace tavrin
