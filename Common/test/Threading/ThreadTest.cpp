/*
 * Follows a Thread through its life: its names in the kernel and in logs, its entry in the table
 * of running threads, refused starts, escaping exceptions and what happens when its last pointer
 * is dropped. Promises and shared futures hold a thread at a known point while the test looks at
 * it. A thread can outlive the pointer to it, so several tests save its id first, drop the pointer
 * and then wait for the thread with that id to end. The final test covers the exit notifier by
 * itself.
 */
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/NotifierAtThreadExit.h"
#include "Common/Threading/Thread.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <sstream>
#include <system_error>

namespace tavrin {
namespace threading {
namespace {

std::shared_ptr<logging::Logger> MakeLogger() {
    return std::make_shared<logging::Logger>("", boost::none, false);
}

std::shared_ptr<Thread> MakeThread(const std::string& name) {
    return std::make_shared<Thread>(name, NativeThreadAttributeSetterFactory().CreateNativeThreadAttributeSetter(),
                                    nullptr, MakeLogger());
}

// Asks the system and not the Thread class, so the result shows the shortened name. Linux allows
// 16 bytes including the terminator, which the buffer holds with room to spare.
std::string KernelNameOfCallingThread() {
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

TEST(ThreadTest, KernelNameIsCutToFifteenCharactersWithAMarker) {
    struct Case {
        std::string name;
        std::string kernelName;
    };
    // Up to 15 characters pass unchanged. A longer name keeps its first 14 and gets "~" as the
    // 15th: "sixteen-chars-xx" has 16, so "sixteen-chars-" remains and the marker follows.
    const Case cases[] = {
        {"short", "short"},
        {"exactly15-chars", "exactly15-chars"},
        {"sixteen-chars-xx", "sixteen-chars-~"},
        {"ProducerConsumerThreadDispatch-consumer", "ProducerConsum~"},
    };
    for (const auto& c : cases) {
        std::promise<std::pair<std::string, std::string>> names;
        auto thread = MakeThread(c.name);
        thread->StartAndInitializeThread([&names] {
            // Both names are read on the new thread itself, while it is running and therefore
            // still listed.
            names.set_value({KernelNameOfCallingThread(), Thread::GetThreadNameWithId(std::this_thread::get_id())});
        });
        const auto seen = names.get_future().get();
        EXPECT_EQ(seen.first, c.kernelName);
        EXPECT_EQ(seen.second, c.name) << "logs keep the full name";
        // Has to be read before the pointer is dropped, as it is the only handle left for waiting
        // on the end.
        const std::thread::id id = thread->GetThreadId();
        thread.reset();
        EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(id));
    }
}

TEST(ThreadTest, NamesOfUnknownActiveAndEndedThreads) {
    std::ostringstream mainName;
    // The test thread was not started through Thread, so the table has no name for it and the
    // lookup falls back to its id.
    mainName << "Unknown Thread [" << Thread::IdAsPointer(std::this_thread::get_id()) << "]";
    EXPECT_EQ(Thread::GetThreadNameWithId(std::this_thread::get_id()), mainName.str());
    EXPECT_EQ(mainName.str().rfind("Unknown Thread [0x", 0), 0u);

    auto thread = MakeThread("named");
    thread->StartAndInitializeThread([] {});
    const std::thread::id id = thread->GetThreadId();
    thread.reset();
    // Polled, because the entry disappears only some time after the thread's function has
    // returned.
    EXPECT_TRUE(tavrin::test::WaitUntil([id] {
        return Thread::GetThreadNameWithId(id).rfind("Unknown Thread [", 0) == 0;
    })) << "an ended thread leaves the table";
}

TEST(ThreadTest, PrintNamesTheThread) {
    auto thread = MakeThread("printed");
    std::ostringstream before;
    thread->Print(&before);
    // IsActive is already 1 before the start; only the id and the native handle are not available
    // yet.
    EXPECT_EQ(before.str(), "Thread[Name=printed, Id=N/A, IsActive=1, NativeHandle=N/A]");

    std::promise<void> release;
    auto released = release.get_future().share();
    // Blocks on the future so that the thread is still alive while its id and handle are compared
    // with the printed text.
    thread->StartAndInitializeThread([released] { released.wait(); });
    std::ostringstream expected;
    expected << "Thread[Name=printed, Id=" << Thread::IdAsPointer(thread->GetThreadId())
             << ", IsActive=1, NativeHandle=" << reinterpret_cast<const void*>(thread->GetNativeHandle()) << "]";
    std::ostringstream running;
    thread->Print(&running);
    EXPECT_EQ(running.str(), expected.str());
    release.set_value();
    // The process must not end while the thread still runs: it releases itself last.
    const std::thread::id id = thread->GetThreadId();
    thread.reset();
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(id));
}

TEST(ThreadTest, MissingSetterFails) {
    tavrin::test::CapturingLogSink sink;
    // The first null is the attribute setter. The start must fail with an exception and also log
    // the same text.
    auto thread = std::make_shared<Thread>("no-setter", nullptr, nullptr, MakeLogger());
    try {
        thread->StartAndInitializeThread([] {});
        FAIL();
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("nativeThreadAttributeSetter_ must be set"), std::string::npos);
    }
    EXPECT_TRUE(sink.Contains("nativeThreadAttributeSetter_ must be set"));
}

// Refuses the first `failures` starts as the OS would.
class RefusingThread : public Thread {
public:
    RefusingThread(int failures)
        : Thread("refused", NativeThreadAttributeSetterFactory().CreateNativeThreadAttributeSetter(), nullptr,
                 MakeLogger()),
          failures_(failures) {}

protected:
    // Runs once for each start attempt, so throwing here takes the place of a refusal by the
    // system. When no failures are left, the call goes on to the real start.
    void StartThread(const MethodType& fn) override {
        // Compares before it decrements. With 1 the first attempt throws and the second sees 0 and
        // starts; with 2 both attempts throw.
        if (failures_-- > 0) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        Thread::StartThread(fn);
    }

private:
    int failures_;
};

TEST(ThreadTest, OneRefusedStartIsRetriedWithOneWarning) {
    tavrin::test::CapturingLogSink sink;
    auto thread = std::make_shared<RefusingThread>(1);
    std::promise<void> ran;
    thread->StartAndInitializeThread([&ran] { ran.set_value(); });
    ran.get_future().wait();
    int warnings = 0;
    for (const auto& line : sink.Lines()) {
        if (line.level == static_cast<int>(logging::LogLevel::Warn)) {
            ++warnings;
            // Only the text around the system's own error description is checked, since that
            // description varies by platform.
            EXPECT_EQ(line.message.rfind("Thread [refused] failed to start with [", 0), 0u) << line.message;
            EXPECT_NE(line.message.find("]. Attempting to start again."), std::string::npos);
        }
    }
    EXPECT_EQ(warnings, 1);
}

TEST(ThreadTest, TwoRefusedStartsThrowNestedAroundTheSystemError) {
    // Two refusals use up both attempts, so the start gives up.
    auto thread = std::make_shared<RefusingThread>(2);
    try {
        thread->StartAndInitializeThread([] {});
        FAIL();
    } catch (const system::TavrinException& e) {
        const std::string what = e.what();
        const std::string tail = "Failed to start thread [refused] after 2 attempts";
        // Compares only the end of the message, so that anything in front of it is left open.
        EXPECT_EQ(what.substr(what.size() - tail.size()), tail);
        // Throws the system error stored inside the exception. If nothing were nested, the call
        // would simply return and the check would fail.
        EXPECT_THROW(std::rethrow_if_nested(e), std::system_error);
    }
}

TEST(ThreadTest, DetachedThreadRunsToItsEndWithoutOwner) {
    std::promise<void> release;
    std::promise<void> done;
    std::thread::id id;
    {
        auto thread = MakeThread("detached");
        auto released = release.get_future().share();
        thread->StartAndInitializeThread([released, &done] {
            released.wait();
            done.set_value();
        });
        id = thread->GetThreadId();
        // The pointer goes out of scope while the thread still waits. A join at that point would
        // never return, because release is set only after this block.
        thread->Detach();
    }
    release.set_value();
    done.get_future().wait();
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(id));
}

TEST(ThreadTest, AStartedThreadIsListedWhenItsStartReturns) {
    // Many starts in a row: the starter never goes on before the new thread is in the table, so a
    // process waiting for listed threads at exit cannot miss one that has not run yet.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::promise<void> release;
        auto released = release.get_future().share();
        auto thread = MakeThread("listed");
        thread->StartAndInitializeThread([released] { released.wait(); });
        // Looked up without any polling. The thread is held by the future, so it cannot have left
        // the table already.
        EXPECT_EQ(Thread::GetThreadNameWithId(thread->GetThreadId()), "listed") << attempt;
        // The promise ends with this iteration, but the thread's own copy of the future keeps the
        // shared state alive until it has read it.
        release.set_value();
    }
}

TEST(ThreadTest, ThreadHoldingTheLastPointerDestroysItselfWithoutJoining) {
    // Dropped undetached while running: the thread's exit step then holds the last pointer and the
    // destructor runs on the thread itself, where it must detach instead of joining itself.
    auto notifier = std::make_shared<NotifierAtThreadExit>();
    std::promise<void> go;
    auto goFuture = go.get_future().share();
    std::thread::id id;
    {
        auto self = MakeThread("self-owned");
        // The notifier is captured by value, so the thread shares ownership of it and can signal
        // through it whatever the test has released.
        self->StartAndInitializeThread([goFuture, notifier] {
            goFuture.wait();
            notifier->NotifyThreadHasExited();
        });
        id = self->GetThreadId();
    }
    // The test's pointer is already gone here, so the thread finishes with nobody outside owning
    // it.
    go.set_value();
    EXPECT_TRUE(notifier->WaitForThreadToExitMicroseconds(std::chrono::seconds(5)));
    // The notifier was signalled from within the function, before the thread's exit steps, so the
    // real end has to be awaited separately.
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(id));
}

TEST(ThreadTest, ExceptionEscapingTheFunctionEndsOnlyTheThread) {
    tavrin::test::CapturingLogSink sink;
    auto thread = MakeThread("thrower");
    // The exception leaves the function on the new thread. It must be caught there and logged as
    // an error, since one that escaped a std::thread would terminate the process.
    thread->StartAndInitializeThread([] { throw std::runtime_error("boom"); });
    const std::thread::id id = thread->GetThreadId();
    thread.reset();
    // The line is written at some point after the start returns, so the log is polled until it
    // appears.
    EXPECT_TRUE(tavrin::test::WaitUntil([&sink] {
        for (const auto& line : sink.Lines()) {
            if (line.message == "Thread [thrower] ended with exception [boom]" &&
                line.level == static_cast<int>(logging::LogLevel::Error)) {
                return true;
            }
        }
        return false;
    }));
    // The thread releases itself last: once it is gone it no longer touches the sink.
    EXPECT_TRUE(tavrin::test::WaitUntilThreadEnded(id));
}

TEST(NotifierAtThreadExitTest, WaitsForTheFlagOrTheTimeout) {
    NotifierAtThreadExit notifier;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(notifier.WaitForThreadToExitMicroseconds(std::chrono::milliseconds(10)));
    // Nobody has signalled, so the wait must last for the whole time-out and not return early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    EXPECT_FALSE(notifier.WaitForThreadToExitMicroseconds(std::chrono::microseconds(0)));

    std::thread exiting([&notifier] { notifier.NotifyThreadHasExited(); });
    // Five seconds is only an upper bound; the wait ends as soon as the flag is set, even if that
    // happened before it began.
    EXPECT_TRUE(notifier.WaitForThreadToExitMicroseconds(std::chrono::seconds(5)));
    exiting.join();
    // A successful wait does not consume the flag, so even a zero time-out succeeds until Reset
    // clears it.
    EXPECT_TRUE(notifier.WaitForThreadToExitMicroseconds(std::chrono::microseconds(0)));
    notifier.Reset();
    EXPECT_FALSE(notifier.WaitForThreadToExitMicroseconds(std::chrono::microseconds(0)));
}

}  // namespace
}  // namespace threading
}  // namespace tavrin
