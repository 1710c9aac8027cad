#pragma once

#include "Common/Exceptions/Posix/IExceptionCatcher.h"
#include "Common/Exceptions/Posix/IExceptionPrinter.h"
#include "Common/Exceptions/Posix/ISignalCatcher.h"
#include "Common/Exceptions/Posix/IStackTraceProvider.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace exceptions {

// Bundles the stack-trace provider, the exception printer and the two process-wide catchers.
class ExceptionCatcherFactory {
public:
    explicit ExceptionCatcherFactory(const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<IStackTraceProvider> GetStackTraceProvider() const { return stackTraceProvider_; }
    std::shared_ptr<IExceptionPrinter> GetExceptionPrinter() const { return exceptionPrinter_; }
    std::shared_ptr<IExceptionCatcher> GetExceptionCatcher() const;
    std::shared_ptr<ISignalCatcher> GetSignalCatcher() const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<IStackTraceProvider> stackTraceProvider_;
    const std::shared_ptr<IExceptionPrinter> exceptionPrinter_;
};

}  // namespace exceptions
}  // namespace tavrin
