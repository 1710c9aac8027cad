#pragma once

#include "Common/Exceptions/Posix/ISignalCatcher.h"
#include "Common/Exceptions/Posix/PosixExceptionPrinter.h"
#include "Common/System/EnsureSingleLiveInstance.h"
#include "Common/Threading/SafeStartStop.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin {
namespace exceptions {

// The process-wide catcher of SIGABRT, SIGINT, SIGTERM, SIGFPE, SIGILL, SIGSEGV and SIGUSR1.
//
// The handlers themselves only take async-signal-safe steps: they capture the stack, compose the
// description in a fixed buffer and hand it, through a pipe, to a reporter thread that writes the
// error record through the logger and calls the after-signal function. For a fault or termination
// signal the handler also writes the record to standard error at once (the process may not live
// long enough for the logger), waits a bounded time for the reporter, then puts back the action
// that was installed before Initialize and raises the signal again, so that the application's own
// handler, or the default action, ends the process as it would have without the catcher.
class PosixSignalCatcher : public ISignalCatcher, private system::EnsureSingleLiveInstance<PosixSignalCatcher> {
public:
    static const std::shared_ptr<PosixSignalCatcher> instance_;

    // How long a fault handler waits for the reporter before the signal is raised again.
    static constexpr int64_t kReportWaitMicroseconds = 5000000;

    PosixSignalCatcher();
    ~PosixSignalCatcher() override;

    void Initialize(const std::shared_ptr<IStackTraceProvider>& stackTraceProvider,
                    const std::shared_ptr<IExceptionPrinter>& exceptionPrinter,
                    const std::shared_ptr<logging::Logger>& logger) override;

    // Puts back the actions that were installed before Initialize and stops the reporter.
    void Destroy() override;

    void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const SignalType&, const std::string&)>& function) override;

    bool TestSignalCalledFlag(long long* lastSignal) const override;

    void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) override;

    void TriggerStackDumpOnThread(const threading::Thread& thread) const override;

    static void SigabrtHandler(int signal, siginfo_t* info, void* context);
    static void SigintHandler(int signal, siginfo_t* info, void* context);
    static void SigtermHandler(int signal, siginfo_t* info, void* context);
    static void SigfpeHandler(int signal, siginfo_t* info, void* context);
    static void SigillHandler(int signal, siginfo_t* info, void* context);
    static void SigsegvHandler(int signal, siginfo_t* info, void* context);
    static void Sigusr1Handler(int signal, siginfo_t* info, void* context);

private:
    struct SignalReport;

    static constexpr size_t kHandledSignalCount = 7;

    static void OnSignal(const char* handlerName, SignalType type, int signal, siginfo_t* info, void* context);
    void HandleSignal(const char* description, const SignalType& type, int signal, siginfo_t* info, void* context);
    void ChainToPreviousAction(int signal, siginfo_t* info, void* context);
    bool WaitForReport(uint64_t ticket) const;

    void StartReporter();
    void StopReporter();
    void RunReporter(uint64_t generation);
    void Report(const SignalReport& report);

    std::shared_ptr<IStackTraceProvider> stackTraceProvider_;
    std::shared_ptr<PosixExceptionPrinter> exceptionPrinter_;
    std::shared_ptr<logging::Logger> logger_;
    std::mutex functionMutex_;
    std::function<void(const SignalType&, const std::string&)> afterSignalFunction_;
    std::atomic<bool> signalCalled_{false};
    std::atomic<int64_t> lastSignal_{0};
    threading::SafeStartStop startStop_;

    // What the handlers read: the actions in place before Initialize (by slot of kHandledSignals),
    // written before the handlers are installed.
    struct sigaction previousActions_[kHandledSignalCount];
    // The pipe to the reporter; made once and kept for the life of the process, so that a handler
    // never writes to a descriptor that was closed under it.
    int reportPipe_[2] = {-1, -1};
    std::atomic<bool> reporterRunning_{false};
    std::atomic<uint64_t> reporterGeneration_{0};
    std::atomic<long> reporterThreadId_{0};
    std::atomic<uint64_t> reportsRequested_{0};
    std::atomic<uint64_t> reportsCompleted_{0};
    std::thread reporter_;
};

}  // namespace exceptions
}  // namespace tavrin
