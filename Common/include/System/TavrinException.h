#pragma once

#include <exception>
#include <string>

namespace tavrin {
namespace system {

// The exception thrown on unexpected failures. Its text is "<file>:<line>: <message>".
class TavrinException : public std::exception {
public:
    TavrinException(const std::string& message, const char* file, int line);

    const char* what() const noexcept override;

private:
    std::string text_;
};

}  // namespace system
}  // namespace tavrin
