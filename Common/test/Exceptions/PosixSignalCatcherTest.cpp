/*
 * Checks that the POSIX signal catcher records a signal with its callstack, calls the after-signal
 * function and then passes the signal on to the action that was in place before. Fatal signals are
 * raised in child processes, whose standard error and cause of death the parent matches. The
 * stack-dump signal and the handling of installed actions are tested in the test process itself.
 * These tests share PosixSignalCatcher::instance_ and the process-wide signal actions, so a test
 * that initialises the catcher has to destroy it and restore the actions it replaced.
 */
#include "Common/Exceptions/Posix/AppleStackTraceProvider.h"
#include "Common/Exceptions/Posix/ExceptionCatcherFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/WaitUntil.h"
#include "Exceptions/Posix/PosixSignalCatcher.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace tavrin {
namespace exceptions {
namespace {

std::shared_ptr<logging::Logger> CrashLogger() {
    return std::make_shared<logging::Logger>("Crash", boost::none, false);
}

// Any action a test wants the catcher to chain to or put back must be set before this call,
// because Initialize replaces it.
void InitializeCatcher(const std::shared_ptr<PosixSignalCatcher>& catcher) {
    ExceptionCatcherFactory factory(CrashLogger());
    catcher->Initialize(factory.GetStackTraceProvider(), factory.GetExceptionPrinter(), CrashLogger());
}

// Destroys the catcher when the test leaves, also on a failed assertion, so that no handler or
// after-signal function outlives the test's objects.
struct DestroyOnExit {
    ~DestroyOnExit() { PosixSignalCatcher::instance_->Destroy(); }
};

// A null new action makes sigaction a pure query, so the installed handler is left as it is.
struct sigaction CurrentAction(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    sigaction(signal, nullptr, &action);
    return action;
}

// The zeroed structure leaves sa_flags at 0, so the handler is a plain one-argument function that
// stays installed after it has run.
void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    sigemptyset(&action.sa_mask);
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
}

// Uses write because it may be called from a signal handler, where buffered stdio is not allowed.
void PosixSignalCatcherWriteToStandardError(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// An application's own handler that was installed before the catcher: it says it ran and then ends
// the process with the signal.
void ApplicationFaultHandler(int signal) {
    PosixSignalCatcherWriteToStandardError("application handler ran\n");
    // The default action has to be in place before the raise, or the raise would lead back into
    // this handler instead of ending the process.
    SetAction(signal, SIG_DFL);
    raise(signal);
}

// Atomic because the handler runs on the signalled thread while the test thread reads the count.
std::atomic<int> applicationStackDumpHandlerRuns{0};
void ApplicationStackDumpHandler(int) {
    applicationStackDumpHandlerRuns.fetch_add(1);
}

void NoOpHandler(int) {}

// Puts a backslash before each character that is special in a regular expression, so that literal
// text can be joined with real patterns such as ".*". For example, "[15]" becomes "\[15\]".
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (std::strchr("[]().*+?^$|{}\\", c) != nullptr) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

class PosixSignalCatcherDeathTest : public ::testing::Test {
protected:
    // Children run the test binary afresh, so they start single-threaded with no handler of a
    // sanitizer standing in front of the default actions the tests set.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PosixSignalCatcherDeathTest, SignalIsRecordedAndTheProcessStillDiesOfIt) {
    struct Case {
        int signal;
        const char* handlerName;
        // The SignalType the after-signal function should receive, as its number: 1 for the four
        // fault signals, 2 for SIGTERM and SIGINT.
        int type;
    };
    const Case cases[] = {
        {SIGSEGV, "SigsegvHandler", 1}, {SIGABRT, "SigabrtHandler", 1}, {SIGFPE, "SigfpeHandler", 1},
        {SIGILL, "SigillHandler", 1},   {SIGTERM, "SigtermHandler", 2}, {SIGINT, "SigintHandler", 2},
    };
    for (const auto& c : cases) {
        // The part between the escaped pieces stays open, since a record may carry more after the
        // signal number. With SIGTERM as 15, the record begins "[Signal [SigtermHandler] with
        // signal number [15]".
        const std::string record = Escaped("[Signal [" + std::string(c.handlerName) + "] with signal number [" +
                                           std::to_string(c.signal) + "]") +
                                   ".*" + Escaped("] occurred with the following callstack:");
        // The description is left open at its end for the same reason. For SIGTERM the line starts
        // "after-signal [2] [Signal [SigtermHandler]".
        const std::string after =
            Escaped("after-signal [" + std::to_string(c.type) + "] [Signal [" + std::string(c.handlerName) + "]");
        // The default action is set before the catcher is initialised, so chaining to it ends the
        // child. The parent therefore sees death by the signal itself and not an ordinary exit
        // code.
        EXPECT_EXIT(
            {
                SetAction(c.signal, SIG_DFL);
                const auto catcher = PosixSignalCatcher::instance_;
                InitializeCatcher(catcher);
                catcher->SetFunctionToBeCalledAfterSignalIsHandled(
                    [](const SignalType& type, const std::string& description) {
                        const std::string line =
                            "after-signal [" + std::to_string(static_cast<int>(type)) + "] [" + description + "]\n";
                        PosixSignalCatcherWriteToStandardError(line.c_str());
                    });
                raise(c.signal);
                // The signal ends the process once the handler has returned; never reached.
                for (;;) {
                    pause();
                }
            },
            ::testing::KilledBySignal(c.signal), record + ".*" + after)
            << c.handlerName;
    }
}

TEST_F(PosixSignalCatcherDeathTest, FaultIsChainedToTheApplicationsOwnHandler) {
    // The pattern fixes the order: the record with siginfo, the callstack with at least a frame
    // numbered 1, the after-signal function, and last the application's handler.
    const std::string expected =
        Escaped("[Signal [SigsegvHandler] with signal number [" + std::to_string(SIGSEGV) + "] and siginfo [") + ".*" +
        Escaped("] occurred with the following callstack:") + ".*#1 0x" + ".*after-signal.*application handler ran";
    EXPECT_EXIT(
        {
            SetAction(SIGSEGV, &ApplicationFaultHandler);
            const auto catcher = PosixSignalCatcher::instance_;
            InitializeCatcher(catcher);
            catcher->SetFunctionToBeCalledAfterSignalIsHandled([](const SignalType&, const std::string&) {
                PosixSignalCatcherWriteToStandardError("after-signal\n");
            });
            raise(SIGSEGV);
            for (;;) {
                pause();
            }
        },
        ::testing::KilledBySignal(SIGSEGV), expected);
}

// The after-signal function never returns here, so the handler cannot finish in the normal way.
// The test passes only if the child still dies of SIGTERM and the record was written before the
// stall.
TEST_F(PosixSignalCatcherDeathTest, StalledReportDoesNotKeepTheProcessAlive) {
    EXPECT_EXIT(
        {
            SetAction(SIGTERM, SIG_DFL);
            const auto catcher = PosixSignalCatcher::instance_;
            InitializeCatcher(catcher);
            catcher->SetFunctionToBeCalledAfterSignalIsHandled([](const SignalType&, const std::string&) {
                PosixSignalCatcherWriteToStandardError("after-signal stalls\n");
                for (;;) {
                    pause();
                }
            });
            raise(SIGTERM);
            for (;;) {
                pause();
            }
        },
        ::testing::KilledBySignal(SIGTERM), "occurred with the following callstack:.*after-signal stalls");
}

TEST(PosixSignalCatcherTest, DestroyPutsBackTheApplicationsHandlers) {
    const auto catcher = PosixSignalCatcher::instance_;
    // Saved first and restored at the end, because the test replaces both actions for the whole
    // process.
    const struct sigaction originalTerm = CurrentAction(SIGTERM);
    const struct sigaction originalUsr1 = CurrentAction(SIGUSR1);
    SetAction(SIGTERM, &NoOpHandler);
    SetAction(SIGUSR1, &ApplicationStackDumpHandler);

    InitializeCatcher(catcher);
    // The catcher's handlers take three arguments and are compared through sa_sigaction; the
    // application's take one and are compared through sa_handler.
    EXPECT_EQ(CurrentAction(SIGTERM).sa_sigaction, &PosixSignalCatcher::SigtermHandler);
    EXPECT_EQ(CurrentAction(SIGUSR1).sa_sigaction, &PosixSignalCatcher::Sigusr1Handler);
    long long lastSignal = -1;
    // No signal has arrived since Initialize, so the flag must be unset.
    EXPECT_FALSE(catcher->TestSignalCalledFlag(&lastSignal));

    catcher->Destroy();
    EXPECT_EQ(CurrentAction(SIGTERM).sa_handler, &NoOpHandler);
    EXPECT_EQ(CurrentAction(SIGUSR1).sa_handler, &ApplicationStackDumpHandler);

    sigaction(SIGTERM, &originalTerm, nullptr);
    sigaction(SIGUSR1, &originalUsr1, nullptr);
}

TEST(PosixSignalCatcherTest, PrinterOfAnotherTypeIsRefusedAndNothingIsInstalled) {
    // Implements the interface but is not the printer type the catcher needs, so Initialize must
    // throw before it touches any signal action.
    class OtherPrinter : public IExceptionPrinter {};
    const auto catcher = PosixSignalCatcher::instance_;
    const struct sigaction before = CurrentAction(SIGTERM);
    try {
        catcher->Initialize(std::make_shared<AppleStackTraceProvider>(), std::make_shared<OtherPrinter>(),
                            CrashLogger());
        // FAIL also returns from the test, so the checks below run only after the expected
        // exception.
        FAIL() << "a printer of another type was accepted";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(
            std::string(e.what()).find("Did not provide a valid stack trace provider of type PosixExceptionPrinter"),
            std::string::npos);
    }
    EXPECT_EQ(CurrentAction(SIGTERM).sa_handler, before.sa_handler);
    // The refused call claimed nothing: a valid one still initialises.
    InitializeCatcher(catcher);
    EXPECT_EQ(CurrentAction(SIGTERM).sa_sigaction, &PosixSignalCatcher::SigtermHandler);
    catcher->Destroy();
}

// Counts the first send too: the loop below adds at most four more, each after a wait of two
// seconds, so the fifth goes out after about eight seconds.
constexpr int kStackDumpSendAttempts = 5;
constexpr std::chrono::seconds kStackDumpResendAfter{2};

TEST(PosixSignalCatcherTest, StackDumpOfAnotherThreadIsLoggedAndChained) {
    const auto catcher = PosixSignalCatcher::instance_;
    const struct sigaction original = CurrentAction(SIGUSR1);
    SetAction(SIGUSR1, &ApplicationStackDumpHandler);
    // The counter is shared by the whole process, so an earlier run could have left a value in it.
    applicationStackDumpHandlerRuns.store(0);
    tavrin::test::CapturingLogSink sink;
    InitializeCatcher(catcher);

    // Guards calls, which the after-signal function fills while the test thread polls it.
    std::mutex mutex;
    std::vector<std::pair<SignalType, std::string>> calls;
    catcher->SetFunctionToBeCalledAfterSignalIsHandled([&](const SignalType& type, const std::string& description) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(type, description);
    });
    // Declared after mutex and calls, so it is destroyed before them: the after-signal function
    // refers to both and must be gone first.
    DestroyOnExit destroyOnExit;

    // The thread factory runs thread bodies with the stack-dump signal unblocked.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t previousMask;
    // A new thread inherits the signal mask of its creator. Blocking the signal here means that
    // the body can find it unblocked only if the thread factory unblocked it.
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    const auto threadFactory = std::make_shared<threading::ThreadFactory>(
        nullptr, catcher, std::make_shared<threading::NativeThreadAttributeSetterFactory>());
    std::atomic<bool> finish{false};
    std::atomic<bool> unblocked{false};
    auto thread = threadFactory->RunBackgroundThread(
        [&] {
            sigset_t mask;
            // With a null set the call changes nothing and just reads the thread's current mask.
            pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            unblocked.store(sigismember(&mask, SIGUSR1) == 0);
            while (!finish.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        "StackDumpTarget", CrashLogger(), false);
    // The thread already has its copy of the mask, so the test thread can take back its own.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    // Sent once the body runs with the signal unblocked, so it is not left pending across the start.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return unblocked.load(); }));
    // ThreadSanitizer's runtime (GCC 12) now and then drops a signal sent to another thread: the
    // kernel has delivered it, yet no handler runs. Sent again only while the handler has not run
    // for a long while, so it never runs twice.
    const auto handlerRan = [&] {
        // Reading the flag does not clear it, so it can be polled here and still be checked at the
        // end.
        long long last = 0;
        return catcher->TestSignalCalledFlag(&last);
    };
    catcher->TriggerStackDumpOnThread(*thread);
    for (int attempt = 1;
         attempt < kStackDumpSendAttempts && !tavrin::test::WaitUntil(handlerRan, kStackDumpResendAfter); ++attempt) {
        catcher->TriggerStackDumpOnThread(*thread);
    }
    const std::string description = "Signal [Sigusr1Handler] with signal number [" + std::to_string(SIGUSR1) + "]";
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !calls.empty();
    }));
    // Ends the body before the assertions that can leave the test early, so the thread does not go
    // on using locals that have been destroyed.
    finish.store(true);
    // The running thread keeps its Thread alive: wait until it has left the function that reads
    // this test's locals.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return !thread->IsActive(); }));
    thread.reset();

    EXPECT_TRUE(unblocked.load());
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A second entry would mean that the signal was handled twice; an empty list would make
        // the indexing below invalid.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, SignalType::kStackDump);
        EXPECT_EQ(calls[0].second, description);
    }
    EXPECT_TRUE(sink.Contains("[" + description + "] occurred with the following callstack:\n"));
    EXPECT_EQ(applicationStackDumpHandlerRuns.load(), 1);
    long long lastSignal = 0;
    EXPECT_TRUE(catcher->TestSignalCalledFlag(&lastSignal));
    EXPECT_EQ(lastSignal, SIGUSR1);

    // DestroyOnExit calls Destroy once more when the test leaves. That repeat must change nothing,
    // or it would undo the action restored on the next line.
    catcher->Destroy();
    sigaction(SIGUSR1, &original, nullptr);
}

TEST(PosixSignalCatcherTest, ThreadSpecificSignalsAreUnblockedForTheFunction) {
    const auto catcher = PosixSignalCatcher::instance_;
    // Starts as true so that the test also fails if the function is never run.
    bool blockedInside = true;
    std::thread thread([&] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGUSR1);
        // Blocked on a separate thread, because the mask belongs to a thread and the test thread's
        // own should stay as it is.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        catcher->RunAndEnableThreadSpecificSignals([&] {
            sigset_t mask;
            pthread_sigmask(SIG_BLOCK, nullptr, &mask);
            blockedInside = sigismember(&mask, SIGUSR1) == 1;
        });
    });
    thread.join();
    EXPECT_FALSE(blockedInside);
}

}  // namespace
}  // namespace exceptions
}  // namespace tavrin
