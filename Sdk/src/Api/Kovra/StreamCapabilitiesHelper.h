#pragma once

#include "Api/Kovra/KnownStreamCapability.h"

#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Tests capability lists for the capabilities the SDK knows.
class StreamCapabilitiesHelper {
public:
    // Whether an element equals the capability's name exactly (case-sensitive, untrimmed). Never fails; a value
    // outside the enumeration has the name "Unknown".
    static bool ContainsCapability(const std::vector<std::string>& capabilities,
                                   const KnownStreamCapability& capability);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
