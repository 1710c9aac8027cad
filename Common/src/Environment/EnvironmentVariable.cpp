/*
 * Reads a variable as text, clearing the target when it is unset.
 */
#include "Environment/EnvironmentVariable-inl.h"

#include <cstdlib>

namespace tavrin {
namespace environment {

bool EnvironmentVariable::TryGet(std::string* value, bool acceptEmpty) const {
    const char* text = std::getenv(name_.c_str());
    if (text == nullptr) {
        value->clear();
        return false;
    }
    *value = text;
    // An empty variable counts as missing unless acceptEmpty is set.
    return acceptEmpty || !value->empty();
}

// Numeric types not listed here need the inline header.
template bool EnvironmentVariable::TryGet<unsigned long>(unsigned long* value) const;
template bool EnvironmentVariable::TryGet<long long>(long long* value) const;

}  // namespace environment
}  // namespace tavrin
