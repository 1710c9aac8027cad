#pragma once

#include <exception>
#include <string>

namespace tavrin {
namespace facade {

// What the public interface raises for a refused call: a name ("NSInvalidArgumentException",
// "NSGenericException") and a reason. what() gives the reason.
class TavrinNsException : public std::exception {
public:
    TavrinNsException(std::string name, std::string reason);

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
};

}  // namespace facade
}  // namespace tavrin
