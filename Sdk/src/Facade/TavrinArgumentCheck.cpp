/*
 * Carries out the reports and refusals behind the argument checks. Refused and merely reported
 * arguments share one log line, since RefuseNull goes through ReportNull before it throws, while
 * null core pointers take a separate path through TavrinDebugAssert.
 */
#include "Facade/TavrinArgumentCheck.h"

#include "Sdk/Facade/TavrinInvalidArgumentException.h"
#include "Sdk/Facade/TavrinLogger.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/TavrinDebugAssert.h"

#include <string>

namespace tavrin {
namespace facade {

void TavrinArgumentCheck::RefuseNull(const char* className, const char* method, const char* argument,
                                     logging::LogLevel level) {
    ReportNull(className, method, argument, level);
    // One operand has to be a std::string, as two character pointers cannot be joined with +.
    throw TavrinInvalidArgumentException(std::string(argument) + " is null");
}

void TavrinArgumentCheck::ReportNull(const char* className, const char* method, const char* argument,
                                     logging::LogLevel level) {
    TAVRIN_LOG_AT(TavrinLogger::getLogger(), level) << className << "::" << method << ": " << argument << " is null";
}

void TavrinArgumentCheck::ReportSkippedCallback(const char* className, const char* method,
                                                const std::exception& failure) {
    // The level is fixed at Error here, where the other reports take it from their caller.
    TAVRIN_LOG(TavrinLogger::getLogger(), Error)
        << className << "::" << method << ": Skipping a callback that cannot be converted: " << failure.what();
}

void TavrinArgumentCheck::FailNullCore(const char* what, const char* file, int line, logging::LogLevel level) {
    system::TavrinDebugAssert::FailCheck(std::string(what) + " cannot be null", file, line, level);
}

}  // namespace facade
}  // namespace tavrin
