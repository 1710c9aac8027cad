/*
 * Tests the object that starts and stops OpenSSL for the process: a single live instance, start
 * and stop work that runs once however many threads ask, and a flag that follows both. A counting
 * subclass replaces the real work with slow counters, so the concurrency test sees only the
 * ordering around it. The last test uses child processes, because a clean-up at exit can be
 * observed only while a process is ending.
 */
#include "Common/Crypto/OpenSslSystemContext.h"

#include "Common/OS/PlatformServices.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace crypto {
namespace {

// The overridden methods are reached through InitializeSslEnvironment and ShutdownSslEnvironment
// of the base class. The counters are atomic because several threads touch them.
class CountingSystemContext : public OpenSslSystemContext {
public:
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

private:
    void StartLibrary() override {
        // Long enough that concurrent callers arrive while the start runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Counted after the sleep, so a caller that returns while the start is still running reads
        // 0.
        ++starts;
    }
    void StopLibrary() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++stops;
    }
};

TEST(OpenSslSystemContextTest, OnlyOneLivesAtATime) {
    {
        OpenSslSystemContext first;
        try {
            OpenSslSystemContext second;
            ADD_FAILURE() << "second instance created";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what())
                          .find("Class of type [tavrin::crypto::OpenSslSystemContext] should only ever have a single "
                                "live instance but found [1] live instances."),
                      std::string::npos)
                << exception.what();
        }
    }
    // Works only if the first instance gave up its place when its scope ended and the failed
    // second one left no count behind.
    OpenSslSystemContext again;
    again.InitializeSslEnvironment();
    again.ShutdownSslEnvironment();
}

TEST(OpenSslSystemContextTest, ConcurrentStartsRunTheWorkOnceAndReturnAfterIt) {
    CountingSystemContext context;
    // Stopping before any start must do no work.
    context.ShutdownSslEnvironment();
    EXPECT_EQ(context.stops.load(), 0) << "a new object is stopped";

    std::atomic<int> returnedBeforeStarted{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index) {
        threads.emplace_back([&] {
            context.InitializeSslEnvironment();
            // Catches both a return before the start finished, which reads 0, and a repeated
            // start, which reads 2.
            if (context.starts.load() != 1) {
                ++returnedBeforeStarted;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(context.starts.load(), 1);
    EXPECT_EQ(returnedBeforeStarted.load(), 0);
    context.InitializeSslEnvironment();
    EXPECT_EQ(context.starts.load(), 1);

    // Safe only after the joins above: destroying a thread that is still joinable calls
    // std::terminate.
    threads.clear();
    for (int index = 0; index < 3; ++index) {
        // Five start calls have been made by now, yet a single stop ends them all: calls are not
        // counted against each other.
        threads.emplace_back([&] { context.ShutdownSslEnvironment(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(context.stops.load(), 1);

    // A finished stop re-arms the start, and the other way round.
    context.InitializeSslEnvironment();
    EXPECT_EQ(context.starts.load(), 2);
    context.ShutdownSslEnvironment();
    EXPECT_EQ(context.stops.load(), 2);
}

TEST(OpenSslSystemContextTest, ReportsInitializedOnlyBetweenAStartAndAStop) {
    OpenSslSystemContext context;
    EXPECT_FALSE(context.IsSslEnvironmentInitialized());
    context.InitializeSslEnvironment();
    EXPECT_TRUE(context.IsSslEnvironmentInitialized());
    context.ShutdownSslEnvironment();
    EXPECT_FALSE(context.IsSslEnvironmentInitialized());
}

// Exit handlers run in reverse order of registration, so one registered before the library's first
// start runs after the library's own clean-up, if that was registered: a start then fails.
void ExitWithWhetherTheLibraryWasCleanedUp() {
    // Differs from 0 and from 1, the usual failure code, so a child that fails for another reason
    // is not mistaken for a clean-up.
    constexpr int kCleanedUp = 3;
    // The probe itself must not register a clean-up, hence the flag. _exit sets the code at once,
    // as calling std::exit again from an exit handler is undefined.
    _exit(OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 ? 0 : kCleanedUp);
}

TEST(OpenSslSystemContextDeathTest, TheLibraryIsNotCleanedUpAtProcessExitWhicheverUseStartsItFirst) {
    // Children run the test binary afresh, so the library is unstarted when each case begins.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void()> firstUse;
        int exitCode;
    };
    // The system context in the second case is a temporary, destroyed before the process exits, so
    // its destructor is covered too.
    const Case cases[] = {
        {"the HTTPS client context", [] { os::PlatformServices::CreateSslContext(); }, 0},
        {"the system context", [] { OpenSslSystemContext().InitializeSslEnvironment(); }, 0},
        // Shows the check sees a clean-up: a plain start registers one.
        {"a plain start", [] { OPENSSL_init_ssl(0, nullptr); }, 3},
    };
    for (const auto& c : cases) {
        // The check is registered before the first use so that it runs after whatever that use
        // registers; swapped, it would look too early. std::exit is needed because it runs the
        // handlers, and the check's _exit then replaces its 0.
        EXPECT_EXIT(
            {
                std::atexit(&ExitWithWhetherTheLibraryWasCleanedUp);
                c.firstUse();
                std::exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), "")
            << c.name;
    }
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
