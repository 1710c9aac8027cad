#pragma once

#include "Sdk/Facade/TavrinNsException.h"

#include <string>

namespace tavrin {
namespace facade {

// A call the object cannot serve at all, named "NSGenericException".
class TavrinGenericException final : public TavrinNsException {
public:
    static constexpr const char* kName = "NSGenericException";

    explicit TavrinGenericException(std::string reason);
};

}  // namespace facade
}  // namespace tavrin
