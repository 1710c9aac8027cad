#pragma once

#include <string>

namespace tavrin {
namespace http {

// URIs as they may appear in logs and messages: tokens ride in query strings and user information,
// so every query value, the password of the user information and the fragment are masked. Works on
// the text alone, so a URI that does not parse is masked too.
class LogSafeUri {
public:
    static constexpr const char* kMask = "***";

    static std::string Mask(const std::string& uri);
};

}  // namespace http
}  // namespace tavrin
