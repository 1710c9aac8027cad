#pragma once

#include "Sdk/Facade/TavrinNsException.h"

#include <string>

namespace tavrin {
namespace facade {

// A required argument was missing: named "NSInvalidArgumentException", the reason "<argument> is null".
class TavrinInvalidArgumentException final : public TavrinNsException {
public:
    static constexpr const char* kName = "NSInvalidArgumentException";

    explicit TavrinInvalidArgumentException(std::string reason);
};

}  // namespace facade
}  // namespace tavrin
