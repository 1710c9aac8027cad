#pragma once

#include "Common/Exceptions/Posix/IExceptionPrinter.h"
#include "Common/Exceptions/Posix/IStackTraceProvider.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace exceptions {

// Reports an exception that nothing caught (the terminate handler) with its stack trace.
class IExceptionCatcher {
public:
    virtual ~IExceptionCatcher() = default;

    virtual void Initialize(const std::shared_ptr<IStackTraceProvider>& stackTraceProvider,
                            const std::shared_ptr<IExceptionPrinter>& exceptionPrinter,
                            const std::shared_ptr<logging::Logger>& logger) = 0;

    virtual void Destroy() = 0;

    virtual void SetFunctionToBeCalledAfterExceptionIsHandled(
        const std::function<void(const std::string&)>& function) = 0;

    virtual void RunAndLogExceptionAndStackTraceOnException(std::function<void()>&& function) = 0;
};

}  // namespace exceptions
}  // namespace tavrin
