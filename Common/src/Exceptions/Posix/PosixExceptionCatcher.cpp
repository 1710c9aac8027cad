/*
 * Installs a terminate handler that logs an uncaught exception, calls the registered function and
 * exits the process. Initialize stores the collaborators and then swaps the handler in; Destroy
 * and the destructor put the previous one back. The handler is static, so it reaches that state
 * through instance_, and it rethrows the current exception to learn its type.
 */
#include "Exceptions/Posix/PosixExceptionCatcher.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <cstdlib>

namespace tavrin {
namespace exceptions {

const std::shared_ptr<PosixExceptionCatcher> PosixExceptionCatcher::instance_ =
    std::make_shared<PosixExceptionCatcher>();

PosixExceptionCatcher::~PosixExceptionCatcher() {
    if (startStop_.IsStarted()) {
        std::set_terminate(previousTerminateHandler_);
    }
}

void PosixExceptionCatcher::Initialize(const std::shared_ptr<IStackTraceProvider>& stackTraceProvider,
                                       const std::shared_ptr<IExceptionPrinter>& exceptionPrinter,
                                       const std::shared_ptr<logging::Logger>& logger) {
    startStop_.GuardedStart([&] {
        // The cast gives null for a null printer as well as for one of another type, and the check
        // comes before anything is stored.
        auto printer = std::dynamic_pointer_cast<PosixExceptionPrinter>(exceptionPrinter);
        TAVRIN_CHECK(printer, "Did not provide a valid stack trace provider of type PosixExceptionPrinter");
        TAVRIN_CHECK(stackTraceProvider && logger, "A stack trace provider and a logger are needed");
        stackTraceProvider_ = stackTraceProvider;
        exceptionPrinter_ = std::move(printer);
        logger_ = logger;
        {
            std::lock_guard<std::mutex> lock(functionMutex_);
            afterExceptionFunction_ = nullptr;
        }
        // Installed last, because the handler uses the logger, printer and stack trace provider
        // without testing them.
        previousTerminateHandler_ = std::set_terminate(&PosixExceptionCatcher::TerminateHandler);
    });
}

void PosixExceptionCatcher::Destroy() {
    startStop_.GuardedStop([&] {
        std::set_terminate(previousTerminateHandler_);
        std::lock_guard<std::mutex> lock(functionMutex_);
        afterExceptionFunction_ = nullptr;
    });
}

void PosixExceptionCatcher::SetFunctionToBeCalledAfterExceptionIsHandled(
    const std::function<void(const std::string&)>& function) {
    std::lock_guard<std::mutex> lock(functionMutex_);
    afterExceptionFunction_ = function;
}

void PosixExceptionCatcher::RunAndLogExceptionAndStackTraceOnException(std::function<void()>&& function) {
    function();
}

void PosixExceptionCatcher::TerminateHandler() {
    // exit does not unwind this stack, so the copy still holds the catcher while statics are
    // destroyed.
    const std::shared_ptr<PosixExceptionCatcher> catcher = instance_;
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        // This call does not return, so the rethrow below never gets a null pointer.
        catcher->HandleException("Terminate called without exception");
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        // Causes are logged before the outer exception: for A wrapping B wrapping C, the records
        // come out as B, C, A.
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&exception)) {
            if (nested->nested_ptr()) {
                try {
                    nested->rethrow_nested();
                } catch (const std::exception& inner) {
                    catcher->HandleNestedException(inner);
                } catch (...) {
                }
            }
        }
        catcher->HandleException(catcher->exceptionPrinter_->GetExceptionAsString(exception));
    } catch (...) {
        catcher->HandleException("Unknown C++ Exception");
    }
}

void PosixExceptionCatcher::HandleException(const std::string& message) {
    TAVRIN_LOG(logger_, Error) << "Exception [" << message << "] occurred with the following callstack:\n"
                               << stackTraceProvider_->GetStackTrace();
    logging::Logger::Flush();
    std::function<void(const std::string&)> function;
    {
        // Copied under the lock but called outside it, so the function may register another one
        // without deadlocking.
        std::lock_guard<std::mutex> lock(functionMutex_);
        function = afterExceptionFunction_;
    }
    if (function) {
        function(message);
    }
    exit(-1);
}

void PosixExceptionCatcher::HandleNestedException(const std::exception& exception) {
    TAVRIN_LOG(logger_, Error) << "Nested exception [" << exceptionPrinter_->GetExceptionAsString(exception) << "]";
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&exception)) {
        // rethrow_nested calls std::terminate when nothing is stored, so an empty pointer ends the
        // recursion here.
        if (!nested->nested_ptr()) {
            return;
        }
        try {
            nested->rethrow_nested();
        } catch (const std::exception& inner) {
            HandleNestedException(inner);
        } catch (...) {
        }
    }
}

}  // namespace exceptions
}  // namespace tavrin
