#include "Common/Crypto/OpenSslSystemContext.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace crypto {
namespace {

class CountingSystemContext : public OpenSslSystemContext {
public:
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

private:
    void StartLibrary() override {
        // Long enough that concurrent callers arrive while the start runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    OpenSslSystemContext again;
    again.InitializeSslEnvironment();
    again.ShutdownSslEnvironment();
}

TEST(OpenSslSystemContextTest, ConcurrentStartsRunTheWorkOnceAndReturnAfterIt) {
    CountingSystemContext context;
    context.ShutdownSslEnvironment();
    EXPECT_EQ(context.stops.load(), 0) << "a new object is stopped";

    std::atomic<int> returnedBeforeStarted{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 4; ++index) {
        threads.emplace_back([&] {
            context.InitializeSslEnvironment();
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

    threads.clear();
    for (int index = 0; index < 3; ++index) {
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

}  // namespace
}  // namespace crypto
}  // namespace tavrin
