/*
 * Searches and extends a list of connect option strings, with both directions taking the option's
 * name from ToStdString.
 */
#include "Api/Express/ConnectOptionHelper.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cstdio>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

bool ConnectOptionHelper::HasOption(const std::vector<std::string>& options, const ConnectOption& option) {
    const std::string name = ToStdString(option);
    // The "=" keeps longer names apart: "source-uri-video-fps-max=30" does not start with
    // "source-uri-video-fps=".
    const std::string prefix = name + "=";
    for (const auto& element : options) {
        if (boost::algorithm::starts_with(element, prefix) || boost::algorithm::iequals(element, name)) {
            return true;
        }
    }
    return false;
}

// Appends without looking for an earlier entry, so adding an option twice leaves two elements.
void ConnectOptionHelper::AddOption(std::vector<std::string>* options, const ConnectOption& option,
                                    const std::string& value) {
    options->push_back(ToStdString(option) + "=" + value);
}

void ConnectOptionHelper::AddOption(std::vector<std::string>* options, const ConnectOption& option, double value) {
    // 17 significant digits and a sign, point and exponent fit with room to spare.
    char text[64];
    // Enough digits to read the same double back: 0.1 becomes "0.10000000000000001", 30 stays
    // "30".
    std::snprintf(text, sizeof(text), "%.*g", 17, value);
    AddOption(options, option, std::string(text));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
