#pragma once

#include "Common/System/TavrinException.h"

#include <functional>
#include <string>

namespace tavrin {
namespace test {

// The text of the TavrinException that the call throws, or "no failure".
inline std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "no failure";
}

}  // namespace test
}  // namespace tavrin
