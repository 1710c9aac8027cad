/*
 * Carries a caught signal from its handler to a reporter thread. The handlers go through OnSignal
 * to HandleSignal, which fills a fixed-size report, numbers it with a ticket and writes it to a
 * pipe. RunReporter reads it, has Report log it and call the registered function, then publishes
 * the ticket, which releases a handler polling in WaitForReport. Starting and stopping the
 * reporter both advance a generation number, by which a reporter thread learns that it is no
 * longer the current one.
 */
#include "Exceptions/Posix/PosixSignalCatcher.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"
#include "Exceptions/Posix/SignalTextWriter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tavrin {
namespace exceptions {
namespace {

using Handler = void (*)(int, siginfo_t*, void*);

// The index in this array is the slot. previousActions_ and the handler table in Initialize follow
// the same order, so a signal added here also needs a handler there and a larger
// kHandledSignalCount.
constexpr int kHandledSignals[] = {SIGABRT, SIGINT, SIGTERM, SIGFPE, SIGILL, SIGSEGV, SIGUSR1};
// This and the description size decide how large SignalReport is. On 64-bit Linux the frames take
// 512 bytes and the whole report 1688, against a PIPE_BUF of 4096.
constexpr size_t kMaximumFrames = 64;
constexpr size_t kDescriptionCapacity = 1024;
// A report of this type wakes the reporter so that it notices it was stopped.
constexpr int32_t kWakeReporter = 0;
// One millisecond, the polling step of WaitForReport.
constexpr long kWaitStepNanoseconds = 1000000;

// Gives -1 for a signal that is not in the table; callers test for it before indexing
// previousActions_.
int SlotOf(int signal) {
    for (size_t slot = 0; slot < sizeof(kHandledSignals) / sizeof(kHandledSignals[0]); ++slot) {
        if (kHandledSignals[slot] == signal) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

// The kernel's thread id is a plain number that fits an atomic, and it is never 0, so
// reporterThreadId_ can use 0 for "no reporter".
long CurrentThreadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// write(2) until everything is out; async-signal-safe.
bool WriteAll(int descriptor, const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = write(descriptor, bytes, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // errno stays as write left it: StopReporter reads it to tell a full pipe from other
            // failures.
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int descriptor, void* data, size_t length) {
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t got = read(descriptor, bytes, length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means that the write end is closed, which ends the reading just as an error does.
        if (got <= 0) {
            return false;
        }
        bytes += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

// On Linux sa_handler and sa_sigaction share storage, so this one test serves both kinds of
// handler.
bool IsFunction(const struct sigaction& action) {
    const auto handler = reinterpret_cast<void (*)(int)>(action.sa_handler);
    return handler != SIG_DFL && handler != SIG_IGN && handler != nullptr;
}

}  // namespace

// One handled signal as the handler hands it to the reporter: a single write, below PIPE_BUF, so
// that reports of several threads never interleave.
struct PosixSignalCatcher::SignalReport {
    // Counted from 1. The wake-up report carries 0, which never moves reportsCompleted_.
    uint64_t ticket;
    int32_t type;
    int32_t signal;
    siginfo_t info;
    // Only this many entries of frames are filled.
    uint32_t frameCount;
    void* frames[kMaximumFrames];
    char description[kDescriptionCapacity];
};

const std::shared_ptr<PosixSignalCatcher> PosixSignalCatcher::instance_ = std::make_shared<PosixSignalCatcher>();

PosixSignalCatcher::PosixSignalCatcher() {
    // The asserts sit in a member function because SignalReport and kHandledSignalCount are
    // private.
    static_assert(sizeof(SignalReport) <= PIPE_BUF, "a report is one atomic pipe write");
    static_assert(sizeof(kHandledSignals) / sizeof(kHandledSignals[0]) == kHandledSignalCount, "a slot per signal");
    std::memset(previousActions_, 0, sizeof(previousActions_));
}

PosixSignalCatcher::~PosixSignalCatcher() {
    // At exit: no handler may reach this object once it is gone.
    if (startStop_.IsStarted()) {
        for (size_t slot = 0; slot < kHandledSignalCount; ++slot) {
            sigaction(kHandledSignals[slot], &previousActions_[slot], nullptr);
        }
        StopReporter();
    }
    // Still -1 if no reporter was ever started.
    if (reportPipe_[0] >= 0) {
        close(reportPipe_[0]);
        close(reportPipe_[1]);
    }
}

void PosixSignalCatcher::Initialize(const std::shared_ptr<IStackTraceProvider>& stackTraceProvider,
                                    const std::shared_ptr<IExceptionPrinter>& exceptionPrinter,
                                    const std::shared_ptr<logging::Logger>& logger) {
    startStop_.GuardedStart([&] {
        auto printer = std::dynamic_pointer_cast<PosixExceptionPrinter>(exceptionPrinter);
        TAVRIN_CHECK(printer, "Did not provide a valid stack trace provider of type PosixExceptionPrinter");
        TAVRIN_CHECK(stackTraceProvider && logger, "A stack trace provider and a logger are needed");
        stackTraceProvider_ = stackTraceProvider;
        exceptionPrinter_ = std::move(printer);
        logger_ = logger;
        signalCalled_.store(false, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(functionMutex_);
            afterSignalFunction_ = nullptr;
        }
        // The first backtrace loads the unwinder, which allocates: never let that happen in a handler.
        void* frames[4];
        backtrace(frames, 4);

        // Started before the first handler is installed, so that an early signal already finds a
        // reader for its report.
        StartReporter();

        const Handler handlers[] = {&SigabrtHandler, &SigintHandler,  &SigtermHandler, &SigfpeHandler,
                                    &SigillHandler,  &SigsegvHandler, &Sigusr1Handler};
        for (size_t slot = 0; slot < kHandledSignalCount; ++slot) {
            // Saved before the handler can run, so a handler always finds the action to chain to.
            sigaction(kHandledSignals[slot], nullptr, &previousActions_[slot]);
            struct sigaction action;
            std::memset(&action, 0, sizeof(action));
            sigemptyset(&action.sa_mask);
            action.sa_sigaction = handlers[slot];
            // SA_RESTART lets many interrupted system calls resume, which matters after a stack
            // dump, when the thread carries on. SA_NODEFER is left out, so a signal stays blocked
            // while its own handler runs; the raise at the end of HandleSignal depends on that.
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            // A failure is printed and the loop goes on, so the remaining signals still get their
            // handlers.
            if (sigaction(kHandledSignals[slot], &action, nullptr) != 0) {
                perror("sigaction");
            }
        }
    });
}

void PosixSignalCatcher::Destroy() {
    startStop_.GuardedStop([&] {
        // The handlers go first, so that later signals reach the previous actions and not a
        // reporter that is being stopped.
        for (size_t slot = 0; slot < kHandledSignalCount; ++slot) {
            sigaction(kHandledSignals[slot], &previousActions_[slot], nullptr);
        }
        {
            // The lock has to be released before StopReporter: that joins a thread which may need
            // the same mutex in Report, and holding it would deadlock.
            std::lock_guard<std::mutex> lock(functionMutex_);
            afterSignalFunction_ = nullptr;
        }
        StopReporter();
    });
}

void PosixSignalCatcher::SetFunctionToBeCalledAfterSignalIsHandled(
    const std::function<void(const SignalType&, const std::string&)>& function) {
    std::lock_guard<std::mutex> lock(functionMutex_);
    afterSignalFunction_ = function;
}

// The number is written even when the result is false: it is 0 before any signal, and a second
// Initialize clears the flag but keeps the last number.
bool PosixSignalCatcher::TestSignalCalledFlag(long long* lastSignal) const {
    *lastSignal = static_cast<long long>(lastSignal_.load(std::memory_order_acquire));
    return signalCalled_.load(std::memory_order_acquire);
}

// Unblocks SIGUSR1 for the calling thread, which may have inherited a mask that blocks it, so that
// TriggerStackDumpOnThread can interrupt it. The mask is not put back when the function returns.
void PosixSignalCatcher::RunAndEnableThreadSpecificSignals(const std::function<void()>& function) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    // The error number is the return value; errno is not set.
    const int result = pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    TAVRIN_CHECK(result == 0, "Unable to update signal mask on thread ["
                                  << reinterpret_cast<const void*>(pthread_self()) << "]. Failed with error code ["
                                  << result << "]");
    function();
}

// Only sends the signal. The target thread captures its own stack in Sigusr1Handler, and the
// caller does not wait for the report.
void PosixSignalCatcher::TriggerStackDumpOnThread(const threading::Thread& thread) const {
    const int result = pthread_kill(thread.GetNativeHandle(), SIGUSR1);
    TAVRIN_DEBUG_ASSERT(result == 0, "Unable to send signal [" << SIGUSR1 << "] to thread [" << thread << "]. Result ["
                                                               << result << "]");
}

// This and the six handlers below differ only in the name and type they pass on. HandleSignal
// treats kFatal and kTerminate alike and raises the signal again; with kStackDump the interrupted
// thread carries on.
void PosixSignalCatcher::SigabrtHandler(int signal, siginfo_t* info, void* context) {
    OnSignal("SigabrtHandler", SignalType::kFatal, signal, info, context);
}

void PosixSignalCatcher::SigintHandler(int signal, siginfo_t* info, void* context) {
    OnSignal("SigintHandler", SignalType::kTerminate, signal, info, context);
}

void PosixSignalCatcher::SigtermHandler(int signal, siginfo_t* info, void* context) {
    OnSignal("SigtermHandler", SignalType::kTerminate, signal, info, context);
}

void PosixSignalCatcher::SigfpeHandler(int signal, siginfo_t* info, void* context) {
    OnSignal("SigfpeHandler", SignalType::kFatal, signal, info, context);
}

void PosixSignalCatcher::SigillHandler(int signal, siginfo_t* info, void* context) {
    OnSignal("SigillHandler", SignalType::kFatal, signal, info, context);
}

void PosixSignalCatcher::SigsegvHandler(int signal, siginfo_t* info, void* context) {
    OnSignal("SigsegvHandler", SignalType::kFatal, signal, info, context);
}

void PosixSignalCatcher::Sigusr1Handler(int signal, siginfo_t* info, void* context) {
    OnSignal("Sigusr1Handler", SignalType::kStackDump, signal, info, context);
}

// Runs inside the handler: only async-signal-safe steps from here on (no allocation, no lock, no
// logging core, no exception).
void PosixSignalCatcher::OnSignal(const char* handlerName, SignalType type, int signal, siginfo_t* info,
                                  void* context) {
    // The interrupted code may be about to read errno, and the calls below can change it.
    const int savedErrno = errno;
    // instance_ is never reassigned; its pointer is read without touching the reference count.
    PosixSignalCatcher* catcher = instance_.get();
    if (catcher != nullptr) {
        catcher->lastSignal_.store(signal, std::memory_order_release);
        char description[kDescriptionCapacity];
        SignalTextWriter writer(description, sizeof(description));
        writer.AppendSignalDescription(handlerName, signal, info);
        catcher->HandleSignal(description, type, signal, info, context);
    }
    errno = savedErrno;
}

void PosixSignalCatcher::HandleSignal(const char* description, const SignalType& type, int signal, siginfo_t* info,
                                      void* context) {
    signalCalled_.store(true, std::memory_order_release);

    SignalReport report;
    report.ticket = 0;
    report.type = static_cast<int32_t>(type);
    report.signal = signal;
    if (info != nullptr) {
        // Copied by value, because after a stack dump the reporter may read it when this handler
        // has already returned.
        std::memcpy(&report.info, info, sizeof(report.info));
    } else {
        std::memset(&report.info, 0, sizeof(report.info));
        report.info.si_signo = signal;
    }
    report.frameCount = static_cast<uint32_t>(backtrace(report.frames, static_cast<int>(kMaximumFrames)));
    SignalTextWriter(report.description, sizeof(report.description)).Append(description);

    const bool fatal = type != SignalType::kStackDump;
    if (fatal) {
        // The record on standard error, in case the process ends before the logger has written it.
        char line[kDescriptionCapacity + 64];
        SignalTextWriter header(line, sizeof(line));
        header.Append("[").Append(description).Append("] occurred with the following callstack:\n");
        WriteAll(STDERR_FILENO, header.Text(), header.Length());
        // Frame 0 is this function.
        for (uint32_t frame = 1; frame < report.frameCount; ++frame) {
            SignalTextWriter frameLine(line, sizeof(line));
            frameLine.Append("#").AppendDecimal(frame).Append(" 0x");
            frameLine.AppendHex(reinterpret_cast<uintptr_t>(report.frames[frame])).Append("\n");
            WriteAll(STDERR_FILENO, frameLine.Text(), frameLine.Length());
        }
    }

    // A signal handled on the reporter thread is not queued: the handler would wait for the very
    // thread it is holding up. A fatal one there gets just the record on standard error.
    const bool onReporter = reporterThreadId_.load(std::memory_order_acquire) == CurrentThreadId();
    if (reporterRunning_.load(std::memory_order_acquire) && !onReporter) {
        report.ticket = reportsRequested_.fetch_add(1, std::memory_order_acq_rel) + 1;
        // The write end does not block: with the pipe full the report is dropped, not the process hung.
        if (WriteAll(reportPipe_[1], &report, sizeof(report)) && fatal) {
            // The result is not needed, since after a timeout the signal is raised all the same.
            WaitForReport(report.ticket);
        }
    }

    if (!fatal) {
        // The earlier handler is called directly and this one stays installed, so the next dump
        // request is caught too.
        ChainToPreviousAction(signal, info, context);
        return;
    }
    // Hand the signal to what was there before: the application's handler runs, or the default
    // action ends the process with this signal, once this handler returns.
    const int slot = SlotOf(signal);
    if (slot >= 0) {
        sigaction(signal, &previousActions_[slot], nullptr);
    }
    // Blocked until this handler returns, the new signal stays pending and then meets the restored
    // action. If that action ignores it, as may be the case for SIGINT, the process goes on with
    // this signal no longer caught here.
    raise(signal);
}

void PosixSignalCatcher::ChainToPreviousAction(int signal, siginfo_t* info, void* context) {
    const int slot = SlotOf(signal);
    // The default action of SIGUSR1 would end the process. It is skipped here, so a stack dump
    // leaves the process running when no earlier handler exists.
    if (slot < 0 || !IsFunction(previousActions_[slot])) {
        return;
    }
    const struct sigaction& previous = previousActions_[slot];
    // This flag tells which of the two signatures the stored handler has.
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        previous.sa_sigaction(signal, info, context);
    } else {
        previous.sa_handler(signal);
    }
}

// Counts steps, not elapsed time: a step of 1000000 ns adds 1000 to waited, so the limit of
// 5000000 microseconds allows 5000 sleeps, about five seconds.
bool PosixSignalCatcher::WaitForReport(uint64_t ticket) const {
    const struct timespec step = {0, kWaitStepNanoseconds};
    for (int64_t waited = 0; waited < kReportWaitMicroseconds; waited += kWaitStepNanoseconds / 1000) {
        // The counter holds the highest ticket finished, so a later one ends the wait as well.
        if (reportsCompleted_.load(std::memory_order_acquire) >= ticket) {
            return true;
        }
        nanosleep(&step, nullptr);
    }
    return false;
}

void PosixSignalCatcher::StartReporter() {
    if (reportPipe_[0] < 0) {
        int descriptors[2];
        TAVRIN_CHECK(pipe2(descriptors, O_CLOEXEC) == 0,
                     "Unable to create the signal report pipe: " << std::strerror(errno));
        // Only the write end is changed: the reporter has to sleep in read until a report comes.
        fcntl(descriptors[1], F_SETFL, fcntl(descriptors[1], F_GETFL) | O_NONBLOCK);
        reportPipe_[0] = descriptors[0];
        reportPipe_[1] = descriptors[1];
    }
    // Assigning to a std::thread that is still joinable would call std::terminate.
    if (reporter_.joinable()) {
        reporter_.join();
    }
    // The thread keeps its own number. The first start makes the counter 1 and the stop makes it
    // 2, so thread 1 sees that it is no longer current.
    const uint64_t generation = reporterGeneration_.fetch_add(1, std::memory_order_acq_rel) + 1;
    reporterRunning_.store(true, std::memory_order_release);
    reporter_ = std::thread([this, generation] { RunReporter(generation); });
}

void PosixSignalCatcher::StopReporter() {
    // The exchange lets one caller through; a repeated stop returns at once.
    if (!reporterRunning_.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    // Has to come before the wake-up, or the reporter could handle that, still find itself current
    // and block in read again.
    reporterGeneration_.fetch_add(1, std::memory_order_acq_rel);
    // A thread cannot join itself.
    if (reporter_.get_id() == std::this_thread::get_id()) {
        // Stopped from the after-signal function: the reporter leaves once that function returns.
        reporter_.detach();
        return;
    }
    SignalReport wake;
    std::memset(&wake, 0, sizeof(wake));
    // If the reporter leaves without reading this, the next one reads it and skips it.
    wake.type = kWakeReporter;
    // A full pipe gives EAGAIN. A record within PIPE_BUF goes in whole or not at all, so a retry
    // never repeats part of it.
    while (!WriteAll(reportPipe_[1], &wake, sizeof(wake)) && errno == EAGAIN) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (reporter_.joinable()) {
        reporter_.join();
    }
}

void PosixSignalCatcher::RunReporter(uint64_t generation) {
    // Signals sent to the process go to other threads: this one has to stay free to report them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    const long threadId = CurrentThreadId();
    // HandleSignal compares this with its own thread to avoid waiting for itself.
    reporterThreadId_.store(threadId, std::memory_order_release);
    const auto current = [this, generation] {
        return reporterGeneration_.load(std::memory_order_acquire) == generation;
    };

    SignalReport report;
    while (current() && ReadAll(reportPipe_[0], &report, sizeof(report))) {
        // The generation is tested again because a stop may have come during the blocking read.
        // The report is then not logged, but its ticket is still published below.
        if (report.type != kWakeReporter && current()) {
            // An exception that left the thread function would end the process through
            // std::terminate.
            try {
                Report(report);
            } catch (const std::exception& e) {
                TAVRIN_LOG(logger_, Error) << "Reporting signal [" << report.description << "] failed: " << e.what();
            } catch (...) {
                TAVRIN_LOG(logger_, Error) << "Reporting signal [" << report.description << "] failed";
            }
        }
        uint64_t completed = reportsCompleted_.load(std::memory_order_acquire);
        // Raises the counter to this ticket and never lowers it: at 5, a report with ticket 3
        // changes nothing. A failed exchange reloads completed, which matters when a detached
        // reporter and its successor update it together.
        while (completed < report.ticket &&
               !reportsCompleted_.compare_exchange_weak(completed, report.ticket, std::memory_order_acq_rel)) {
        }
    }
    // Cleared only if it still holds this thread's id, so that a detached reporter ending late
    // does not erase its successor's.
    long expected = threadId;
    reporterThreadId_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
}

void PosixSignalCatcher::Report(const SignalReport& report) {
    TavrinSignal signal;
    // The signal only points into the report, which outlives this call.
    signal.info = const_cast<siginfo_t*>(&report.info);
    signal.frames = report.frames;
    signal.frameCount = report.frameCount;
    const std::string trace = stackTraceProvider_->GetStackTraceAfterSignal(signal);
    TAVRIN_LOG(logger_, Error) << "[" << report.description << "] occurred with the following callstack:\n" << trace;
    // Comes before the ticket is published, so a waiting handler normally raises its signal after
    // the flush.
    logging::Logger::Flush();

    std::function<void(const SignalType&, const std::string&)> function;
    {
        // Called without the lock, the function may itself register another one or call Destroy,
        // which both take this mutex.
        std::lock_guard<std::mutex> lock(functionMutex_);
        function = afterSignalFunction_;
    }
    if (function) {
        // A fatal handler's bounded wait covers this call too, so a slow function can be cut off
        // when the signal is raised again.
        function(static_cast<SignalType>(report.type), std::string(report.description));
    }
}

}  // namespace exceptions
}  // namespace tavrin
