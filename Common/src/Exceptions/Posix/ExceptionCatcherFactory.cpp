/*
 * Hands out the process-wide exception and signal catchers, and builds a stack trace provider and
 * an exception printer of its own. The getters return shared singletons, so two factories give out
 * the same catchers, and neither getter initializes what it returns.
 */
#include "Common/Exceptions/Posix/ExceptionCatcherFactory.h"

#include "Common/Exceptions/Posix/AppleStackTraceProvider.h"
#include "Common/Exceptions/Posix/PosixExceptionPrinter.h"
#include "Exceptions/Posix/PosixExceptionCatcher.h"
#include "Exceptions/Posix/PosixSignalCatcher.h"

namespace tavrin {
namespace exceptions {

ExceptionCatcherFactory::ExceptionCatcherFactory(const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger),
      stackTraceProvider_(std::make_shared<AppleStackTraceProvider>()),
      exceptionPrinter_(std::make_shared<PosixExceptionPrinter>()) {}

std::shared_ptr<IExceptionCatcher> ExceptionCatcherFactory::GetExceptionCatcher() const {
    return PosixExceptionCatcher::instance_;
}

std::shared_ptr<ISignalCatcher> ExceptionCatcherFactory::GetSignalCatcher() const {
    return PosixSignalCatcher::instance_;
}

}  // namespace exceptions
}  // namespace tavrin
