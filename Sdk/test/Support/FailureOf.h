#pragma once

#include "Common/System/TavrinException.h"

#include <functional>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {

// The text of the TavrinException that the call throws, or "no exception".
inline std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const tavrin::system::TavrinException& exception) {
        return exception.what();
    }
    return "no exception";
}

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
