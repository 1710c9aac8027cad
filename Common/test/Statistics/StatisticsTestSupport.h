#pragma once

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"

#include <functional>
#include <string>

namespace tavrin {
namespace statistics {
namespace test {

using tavrin::test::CapturedWarnings;

// The text of the TavrinException that the action throws, or "" when it throws none.
inline std::string ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return std::string();
}

template <typename T>
std::string Text(const T& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

}  // namespace test
}  // namespace statistics
}  // namespace tavrin
