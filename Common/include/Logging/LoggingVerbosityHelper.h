#pragma once

#include <ostream>

namespace tavrin {
namespace logging {

// A stream whose word at kVerbosityOptionIndex is 1 asks printers for their long form.
class LoggingVerbosityHelper {
public:
    static const int kVerbosityOptionIndex;

    // Manipulator: `stream << LoggingVerbosityHelper::Verbose << payload` prints the long form.
    static std::ostream& Verbose(std::ostream& stream) {
        stream.iword(kVerbosityOptionIndex) = 1;
        return stream;
    }

    // Manipulator: the short form from here on, also on a stream a check prepared as verbose.
    static std::ostream& Brief(std::ostream& stream) {
        stream.iword(kVerbosityOptionIndex) = 0;
        return stream;
    }
};

}  // namespace logging
}  // namespace tavrin
