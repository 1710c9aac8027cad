#pragma once

#include <exception>
#include <string>

namespace tavrin {
namespace environment {

// The error of option parsing; its text is shown to the user as it is.
class CommandLineError : public std::exception {
public:
    explicit CommandLineError(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace environment
}  // namespace tavrin
