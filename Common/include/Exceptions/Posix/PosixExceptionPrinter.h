#pragma once

#include "Common/Exceptions/Posix/IExceptionPrinter.h"

#include <csignal>
#include <exception>
#include <string>

namespace tavrin {
namespace exceptions {

// Describes exceptions and received signals.
class PosixExceptionPrinter : public IExceptionPrinter {
public:
    // "<dynamic type name> : <what()>".
    std::string GetExceptionAsString(const std::exception& exception);

    // "Signal [<handler>] with signal number [<n>] and siginfo [<description> (<code><details>)]".
    std::string GetSignalAsString(const char* handlerName, int signalNumber, siginfo_t* info, void* context);

    // The text of the codes that any signal can carry.
    std::string GetAnyCodeAsString(siginfo_t* info);
};

}  // namespace exceptions
}  // namespace tavrin
