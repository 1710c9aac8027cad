#pragma once

#include <ostream>
#include <string>

namespace tavrin {
namespace kovra {

// The application's rewrite rule for streaming source locations: a regular expression and its replacement.
struct StreamingSourceMapping {
    std::string PatternToReplace;
    std::string Replacement;
};

inline std::ostream& operator<<(std::ostream& stream, const StreamingSourceMapping& mapping) {
    return stream << "StreamingSourceMapping[PatternToReplace=" << mapping.PatternToReplace
                  << ", Replacement=" << mapping.Replacement << "]";
}

}  // namespace kovra
}  // namespace tavrin
