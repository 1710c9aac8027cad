#pragma once

#include "Common/Exceptions/Posix/IExceptionPrinter.h"
#include "Common/Exceptions/Posix/IStackTraceProvider.h"
#include "Common/Exceptions/Posix/SignalType.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace threading {
class Thread;
}  // namespace threading

namespace exceptions {

// Reports fault, termination and stack-dump signals with the stack trace of the signalled thread.
class ISignalCatcher {
public:
    virtual ~ISignalCatcher() = default;

    virtual void Initialize(const std::shared_ptr<IStackTraceProvider>& stackTraceProvider,
                            const std::shared_ptr<IExceptionPrinter>& exceptionPrinter,
                            const std::shared_ptr<logging::Logger>& logger) = 0;

    virtual void Destroy() = 0;

    virtual void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const SignalType&, const std::string&)>& function) = 0;

    // True once a handled signal arrived; *lastSignal receives the number of the last one.
    virtual bool TestSignalCalledFlag(long long* lastSignal) const = 0;

    // Unblocks the stack-dump signal on the calling thread, then runs the function.
    virtual void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) = 0;

    // Asks the thread to log its own stack.
    virtual void TriggerStackDumpOnThread(const threading::Thread& thread) const = 0;
};

}  // namespace exceptions
}  // namespace tavrin
