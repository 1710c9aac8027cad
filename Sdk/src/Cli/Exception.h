#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace cli {

// A failure of the SDK's option parse: code 0 when help or version was printed, -1 when the options
// were refused.
class Exception : public std::exception {
public:
    Exception(std::string message, int code) : message_(std::move(message)), code_(code) {}

    const char* what() const noexcept override { return message_.c_str(); }
    int GetCode() const { return code_; }

private:
    std::string message_;
    int code_;
};

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
