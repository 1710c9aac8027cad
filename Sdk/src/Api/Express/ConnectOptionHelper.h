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
    // Appends "<name>=<value>": a text unchanged, a number as printf's "%.*g" with 17 digits writes it.
    static void AddOption(std::vector<std::string>* options, const ConnectOption& option, const std::string& value);
    static void AddOption(std::vector<std::string>* options, const ConnectOption& option, double value);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
