/*
 * Shared last step of the enumeration converters: it bounds the message and passes it to
 * TavrinDebugAssert::FailCheck, which must not return because these functions are declared
 * noreturn.
 */
#include "Facade/TavrinEnumConversionFailure.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinDebugAssert.h"

#include <cstdio>
#include <string>

namespace tavrin {
namespace facade {

namespace {

// Counts the terminating zero, leaving 1023 characters of text.
constexpr size_t kEnumConversionMessageSize = 1024;

}  // namespace

// The overload must match the format: %ld for long, %d for int. A mismatch is undefined behaviour
// in snprintf, so callers cast the value explicitly.
void TavrinEnumConversionFailure::FailFormatted(const char* format, long value, const char* file, int line) {
    char message[kEnumConversionMessageSize];
    std::snprintf(message, sizeof(message), format, value);
    message[sizeof(message) - 1] = '\0';
    system::TavrinDebugAssert::FailCheck(message, file, line, logging::LogLevel::Warn);
}

void TavrinEnumConversionFailure::FailFormatted(const char* format, int value, const char* file, int line) {
    char message[kEnumConversionMessageSize];
    std::snprintf(message, sizeof(message), format, value);
    message[sizeof(message) - 1] = '\0';
    system::TavrinDebugAssert::FailCheck(message, file, line, logging::LogLevel::Warn);
}

void TavrinEnumConversionFailure::PrepareStream(std::ostream& stream) {
    system::TavrinDebugAssert::PrepareStream(stream);
}

void TavrinEnumConversionFailure::FailStreamed(const std::ostringstream& message, const char* file, int line) {
    // Cuts to the same 1023 characters that the fixed buffers allow.
    system::TavrinDebugAssert::FailCheck(message.str().substr(0, kEnumConversionMessageSize - 1), file, line,
                                         logging::LogLevel::Error);
}

}  // namespace facade
}  // namespace tavrin
