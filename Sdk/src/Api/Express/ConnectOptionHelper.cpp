#include "Api/Express/ConnectOptionHelper.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

bool ConnectOptionHelper::HasOption(const std::vector<std::string>& options, const ConnectOption& option) {
    const std::string name = ToStdString(option);
    const std::string prefix = name + "=";
    for (const auto& element : options) {
        if (boost::algorithm::starts_with(element, prefix) || boost::algorithm::iequals(element, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
