#pragma once

#include "Common/Exceptions/Posix/IExceptionCatcher.h"
#include "Common/Exceptions/Posix/PosixExceptionPrinter.h"
#include "Common/System/EnsureSingleLiveInstance.h"
#include "Common/Threading/SafeStartStop.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace exceptions {

// The process-wide terminate handler: an exception that nothing caught is written as one error
// record with the stack of the thread that threw it (nested exceptions first), the owner's function
// is called, and the process exits with status 255. Destroy puts back the handler it replaced.
class PosixExceptionCatcher : public IExceptionCatcher,
                              private system::EnsureSingleLiveInstance<PosixExceptionCatcher> {
public:
    static const std::shared_ptr<PosixExceptionCatcher> instance_;

    PosixExceptionCatcher() = default;
    ~PosixExceptionCatcher() override;

    void Initialize(const std::shared_ptr<IStackTraceProvider>& stackTraceProvider,
                    const std::shared_ptr<IExceptionPrinter>& exceptionPrinter,
                    const std::shared_ptr<logging::Logger>& logger) override;

    void Destroy() override;

    void SetFunctionToBeCalledAfterExceptionIsHandled(const std::function<void(const std::string&)>& function) override;

    // Runs the function and nothing else: what escapes it is left to the terminate handler.
    void RunAndLogExceptionAndStackTraceOnException(std::function<void()>&& function) override;

    static void TerminateHandler();

private:
    [[noreturn]] void HandleException(const std::string& message);
    void HandleNestedException(const std::exception& exception);

    std::shared_ptr<IStackTraceProvider> stackTraceProvider_;
    std::shared_ptr<PosixExceptionPrinter> exceptionPrinter_;
    std::shared_ptr<logging::Logger> logger_;
    std::mutex functionMutex_;
    std::function<void(const std::string&)> afterExceptionFunction_;
    std::terminate_handler previousTerminateHandler_ = nullptr;
    threading::SafeStartStop startStop_;
};

}  // namespace exceptions
}  // namespace tavrin
