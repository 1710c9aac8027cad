#pragma once

#include <ostream>
#include <sstream>

namespace tavrin {
namespace facade {

// The failure path of the enumeration converters: logs "<file>:<line>: <message>" through the "Assert"
// logger, flushes the logs and throws TavrinException with the message (at most 1023 characters).
class TavrinEnumConversionFailure {
public:
    TavrinEnumConversionFailure() = delete;

    // A printf-formatted message with one number, logged at Warn.
    [[noreturn]] static void FailFormatted(const char* format, long value, const char* file, int line);
    [[noreturn]] static void FailFormatted(const char* format, int value, const char* file, int line);

    // Asks the core's printers for their long form before the message is written.
    static void PrepareStream(std::ostream& stream);
    // A message written on a stream, logged at Error.
    [[noreturn]] static void FailStreamed(const std::ostringstream& message, const char* file, int line);
};

}  // namespace facade
}  // namespace tavrin
