/*
 * Checks how the POSIX exception catcher reports an uncaught exception through the terminate
 * handler, and how it gives that handler back. Since termination ends the process, the death tests
 * set up the catcher in a child process, which copies its captured log records to standard error,
 * where the parent matches them and the exit code. The last test stays in the test process and
 * compares the installed terminate handlers around Initialize and Destroy.
 */
#include "Common/Exceptions/Posix/ExceptionCatcherFactory.h"
#include "Common/Logging/Logger.h"
#include "CommonTest/CapturingLogSink.h"
#include "Exceptions/Posix/PosixExceptionCatcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavrin {
namespace exceptions {
namespace {

void WriteToStandardError(const std::string& text) {
    const ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

// The child's records, written to standard error by the after-exception function so that the
// parent can match them.
tavrin::test::CapturingLogSink* childSink = nullptr;

void InitializeCatcherInChild() {
    // Never deleted: the after-exception function reads it while the process is terminating.
    childSink = new tavrin::test::CapturingLogSink();
    const auto logger = std::make_shared<logging::Logger>("Crash", boost::none, false);
    ExceptionCatcherFactory factory(logger);
    const auto catcher = factory.GetExceptionCatcher();
    catcher->Initialize(factory.GetStackTraceProvider(), factory.GetExceptionPrinter(), logger);
    // Set after Initialize. The captured records are written first and the message last, so the
    // parent's pattern can also check that the record was logged before this function ran.
    catcher->SetFunctionToBeCalledAfterExceptionIsHandled([](const std::string& message) {
        for (const auto& line : childSink->Lines()) {
            WriteToStandardError("record: " + line.message + "\n");
        }
        WriteToStandardError("after-exception [" + message + "]\n");
    });
}

struct NotAStandardException {};

class PosixExceptionCatcherDeathTest : public ::testing::Test {
protected:
    // In this style the child runs the test binary anew instead of carrying on from a fork of the
    // parent.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PosixExceptionCatcherDeathTest, TerminateWithoutExceptionIsRecordedAndExitsWith255) {
    EXPECT_EXIT(
        {
            InitializeCatcherInChild();
            std::terminate();
        },
        ::testing::ExitedWithCode(255),
        "record: Exception \\[Terminate called without exception\\] occurred with the following callstack:\n.*"
        "after-exception \\[Terminate called without exception\\]");
}

TEST_F(PosixExceptionCatcherDeathTest, UncaughtExceptionsAreDescribed) {
    EXPECT_EXIT(
        {
            InitializeCatcherInChild();
            std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        ::testing::ExitedWithCode(255),
        "record: Exception \\[std::runtime_error : boom\\] occurred with the following callstack:");
    EXPECT_EXIT(
        {
            InitializeCatcherInChild();
            std::thread([] { throw NotAStandardException(); }).join();
        },
        ::testing::ExitedWithCode(255), "record: Exception \\[Unknown C\\+\\+ Exception\\]");
}

// The records run from the nested exceptions to the outer one: middle, then innermost, then outer,
// and the one for outer introduces the callstack.
TEST_F(PosixExceptionCatcherDeathTest, NestedExceptionsComeFirstInnermostLast) {
    EXPECT_EXIT(
        {
            InitializeCatcherInChild();
            std::thread([] {
                try {
                    try {
                        throw std::runtime_error("innermost");
                    } catch (...) {
                        // throw_with_nested stores the exception being handled inside the new one,
                        // so it has to be called within the catch block. Here middle carries
                        // innermost, and below outer carries middle.
                        std::throw_with_nested(std::invalid_argument("middle"));
                    }
                } catch (...) {
                    std::throw_with_nested(std::logic_error("outer"));
                }
            }).join();
        },
        ::testing::ExitedWithCode(255),
        "record: Nested exception \\[[^]]*invalid_argument[^]]* : middle\\]\n"
        "record: Nested exception \\[std::runtime_error : innermost\\]\n"
        "record: Exception \\[[^]]*logic_error[^]]* : outer\\] occurred with the following callstack:");
}

void ApplicationTerminateHandler() {
    std::abort();
}

TEST(PosixExceptionCatcherTest, DestroyPutsBackThePreviousTerminateHandler) {
    // Installed before Initialize, so that the catcher has a known handler to put back, distinct
    // from its own.
    const std::terminate_handler original = std::set_terminate(&ApplicationTerminateHandler);
    const auto logger = std::make_shared<logging::Logger>("Crash", boost::none, false);
    ExceptionCatcherFactory factory(logger);
    const auto catcher = factory.GetExceptionCatcher();
    catcher->Initialize(factory.GetStackTraceProvider(), factory.GetExceptionPrinter(), logger);
    EXPECT_EQ(std::get_terminate(), &PosixExceptionCatcher::TerminateHandler);
    catcher->Destroy();
    EXPECT_EQ(std::get_terminate(), &ApplicationTerminateHandler);
    std::set_terminate(original);

    // From here the catcher is already destroyed: the wrapper must still run the function and let
    // its exception through to the caller.
    bool ran = false;
    catcher->RunAndLogExceptionAndStackTraceOnException([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_THROW(catcher->RunAndLogExceptionAndStackTraceOnException([] { throw std::runtime_error("passes"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace exceptions
}  // namespace tavrin
