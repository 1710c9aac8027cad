#pragma once

#include <boost/algorithm/string/predicate.hpp>

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace cli {

// The name of a value of an enumeration given as a table of (value, name); for another value
// "[Unknown <type>=<low 32 bits>]".
template <typename T, size_t N>
std::ostream& WriteEnumeration(std::ostream& stream, const T& value, const std::pair<T, const char*> (&names)[N],
                               const char* typeName) {
    for (const auto& entry : names) {
        if (entry.first == value) {
            return stream << entry.second;
        }
    }
    return stream << "[Unknown " << typeName << "=" << static_cast<uint32_t>(static_cast<uint64_t>(value)) << "]";
}

// One word that is one of the names in any letter case; the fail bit otherwise, the value untouched.
template <typename T, size_t N>
std::istream& ReadEnumeration(std::istream& stream, T& value, const std::pair<T, const char*> (&names)[N]) {
    std::string word;
    if (!(stream >> word)) {
        return stream;
    }
    for (const auto& entry : names) {
        if (boost::algorithm::iequals(word, entry.second)) {
            value = entry.first;
            return stream;
        }
    }
    stream.setstate(std::ios::failbit);
    return stream;
}

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
