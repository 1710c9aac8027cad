#pragma once

#include "Common/Exceptions/Posix/IExceptionCatcher.h"
#include "Common/Exceptions/Posix/ISignalCatcher.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/Thread.h"

#include <memory>
#include <string>
#include <utility>

namespace tavrin {
namespace threading {

// Starts every background thread of the system: a named Thread whose function runs with the
// thread-specific signals (the stack-dump signal) enabled. Made once and shared.
class ThreadFactory : public std::enable_shared_from_this<ThreadFactory> {
public:
    ThreadFactory(std::shared_ptr<exceptions::IExceptionCatcher> exceptionCatcher,
                  std::shared_ptr<exceptions::ISignalCatcher> signalCatcher,
                  std::shared_ptr<NativeThreadAttributeSetterFactory> setterFactory);

    // Starts the thread and returns once it runs. A detached thread keeps its Thread alive until its
    // function returns; otherwise destroying the last pointer joins it.
    template <typename F>
    std::shared_ptr<Thread> RunBackgroundThread(F&& f, const std::string& name,
                                                const std::shared_ptr<logging::Logger>& logger, bool detach) const {
        auto thread = std::make_shared<Thread>(name, setterFactory_->CreateNativeThreadAttributeSetter(),
                                               exceptionCatcher_, logger);
        thread->StartAndInitializeThread(WrapMethodInSignalHandling(std::forward<F>(f)));
        if (detach) {
            thread->Detach();
        }
        return thread;
    }

    template <typename F>
    Thread::MethodType WrapMethodInSignalHandling(F&& f) const {
        Thread::MethodType fn(std::forward<F>(f));
        if (!signalCatcher_) {
            return fn;
        }
        return [signalCatcher = signalCatcher_, fn = std::move(fn)] {
            signalCatcher->RunAndEnableThreadSpecificSignals(fn);
        };
    }

private:
    const std::shared_ptr<exceptions::IExceptionCatcher> exceptionCatcher_;
    const std::shared_ptr<exceptions::ISignalCatcher> signalCatcher_;
    const std::shared_ptr<NativeThreadAttributeSetterFactory> setterFactory_;
};

}  // namespace threading
}  // namespace tavrin
