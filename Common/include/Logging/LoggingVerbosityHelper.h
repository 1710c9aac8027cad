#pragma once

namespace tavrin {
namespace logging {

// A stream whose word at kVerbosityOptionIndex is 1 asks printers for their long form.
class LoggingVerbosityHelper {
public:
    static const int kVerbosityOptionIndex;
};

}  // namespace logging
}  // namespace tavrin
