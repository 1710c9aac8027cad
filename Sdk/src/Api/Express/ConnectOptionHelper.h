#pragma once

#include "Api/Express/ConnectOption.h"

#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

class ConnectOptionHelper {
public:
    // True when an element is "<name>=..." (case significant) or the bare name in any case.
    static bool HasOption(const std::vector<std::string>& options, const ConnectOption& option);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
