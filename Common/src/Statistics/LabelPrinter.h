#pragma once

#include <map>
#include <ostream>
#include <string>

namespace tavrin {
namespace statistics {

// The label values in key order, separated by ", "; the keys are not written.
inline void PrintLabelValues(std::ostream& stream, const std::map<std::string, std::string>& labels) {
    const char* separator = "";
    for (const auto& label : labels) {
        stream << separator << label.second;
        separator = ", ";
    }
}

}  // namespace statistics
}  // namespace tavrin
