#include "Api/Kovra/KovraSessionSecrets.h"

#include <Poco/Base64Decoder.h>

#include <cctype>
#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

constexpr const char* kIcePassword = "ice-pwd:";
constexpr const char* kDigestPrefix = "DIGEST:";

}  // namespace

std::string KovraSessionSecrets::MaskIcePasswords(const std::string& sessionDescription) {
    std::string masked;
    masked.reserve(sessionDescription.size());
    const std::string attribute = kIcePassword;
    size_t at = 0;
    while (at < sessionDescription.size()) {
        const size_t found = sessionDescription.find(attribute, at);
        if (found == std::string::npos) {
            masked.append(sessionDescription, at, std::string::npos);
            break;
        }
        const size_t value = found + attribute.size();
        masked.append(sessionDescription, at, value - at);
        size_t end = value;
        while (end < sessionDescription.size() && sessionDescription[end] != '\r' && sessionDescription[end] != '\n') {
            ++end;
        }
        masked += kMask;
        at = end;
    }
    return masked;
}

bool KovraSessionSecrets::IsDecodableStreamToken(const std::string& streamToken) {
    const std::string prefix = kDigestPrefix;
    if (streamToken.compare(0, prefix.size(), prefix) != 0 || streamToken.size() == prefix.size()) {
        return false;
    }
    const std::string body = streamToken.substr(prefix.size());
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '/' && c != '=') {
            return false;
        }
    }
    try {
        std::istringstream input(body);
        Poco::Base64Decoder decoder(input);
        std::string decoded((std::istreambuf_iterator<char>(decoder)), std::istreambuf_iterator<char>());
        return !decoded.empty();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
