/*
 * Composes "file:line: message" once, at construction, so what() only hands out a pointer that is
 * valid while the exception lives.
 */
#include "Common/System/TavrinException.h"

#include <sstream>

namespace tavrin {
namespace system {

TavrinException::TavrinException(const std::string& message, const char* file, int line) {
    std::ostringstream text;
    text << file << ":" << line << ": " << message;
    text_ = text.str();
}

const char* TavrinException::what() const noexcept {
    return text_.c_str();
}

}  // namespace system
}  // namespace tavrin
