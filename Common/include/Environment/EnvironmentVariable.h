#pragma once

#include <string>

namespace tavrin {
namespace environment {

// Reads one variable of the process environment.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(std::string name) : name_(std::move(name)) {}

    // *value receives the text, or becomes empty when unset. With acceptEmpty false a variable set to
    // the empty text counts as absent.
    bool TryGet(std::string* value, bool acceptEmpty) const;

    // False when the variable is absent or empty; throws TavrinException when the text is not a T.
    // Defined for unsigned long and long long.
    template <typename T>
    bool TryGet(T* value) const;

    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};

extern template bool EnvironmentVariable::TryGet<unsigned long>(unsigned long* value) const;
extern template bool EnvironmentVariable::TryGet<long long>(long long* value) const;

}  // namespace environment
}  // namespace tavrin
