#include "Api/SdkContextProvider.h"

#include "Cli/Exception.h"
#include "Cli/SdkOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

TEST(SdkContextProviderTest, DefaultOptionsHaveNoAddressNoSignalHandlingAndConfigureLogging) {
    const SdkContext::Options& options = SdkContext::Options::kDefault;
    EXPECT_EQ(options.ipAddress, nullptr);
    EXPECT_FALSE(options.enableProcessTerminationSignalHandling);
    EXPECT_TRUE(options.configureLogging);
}

TEST(SdkContextProviderTest, LiveContextIsSharedAndANewOneFollowsTheLast) {
    const auto& provider = SdkContextProvider::instance_;
    ASSERT_NE(provider, nullptr);

    auto first = provider->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetOptions().enableProcessTerminationSignalHandling);

    // Other options do not matter while a context lives.
    SdkContext::Options other;
    other.enableProcessTerminationSignalHandling = true;
    std::shared_ptr<const cli::SdkOptions> parsed;
    EXPECT_EQ(provider->GetOrCreateContext(other, &parsed), first);
    EXPECT_NE(parsed, nullptr);

    const std::weak_ptr<SdkContext> weakFirst = first;
    first.reset();
    EXPECT_TRUE(weakFirst.expired());

    // Without options, the options in effect ask for termination-signal handling.
    const auto second = provider->GetOrCreateContext(boost::none, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetOptions().enableProcessTerminationSignalHandling);
}

// Two requests, one releasing the live context on its thread while the other asks: the asking one
// waits for the destruction instead of meeting the single-instance check.
TEST(SdkContextProviderTest, ARequestDuringTheLastReleaseWaitsForTheOldContext) {
    const auto& provider = SdkContextProvider::instance_;
    for (int round = 0; round < 3; ++round) {
        auto held = provider->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
        ASSERT_NE(held, nullptr);
        std::shared_ptr<SdkContext> next;
        std::string failure;
        // Taken before the thread starts, so that the thread never reads the pointer being reset.
        const std::weak_ptr<SdkContext> old = held;
        std::thread requester([&provider, &next, &failure, old] {
            try {
                // Spins until the old one is gone from the provider's view, then asks.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!old.expired()) {
                    if (std::chrono::steady_clock::now() > deadline) {
                        failure = "The released context was still alive after 10 s";
                        return;
                    }
                    std::this_thread::yield();
                }
                next = provider->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
        held.reset();
        requester.join();
        EXPECT_EQ(failure, "");
        EXPECT_NE(next, nullptr);
        EXPECT_EQ(SdkContext::GetLiveContextCount(), 1);
    }
}

// The code of the parse failure of one request, or 1 when it did not fail.
int ParseFailureCode(SdkContextProvider* provider) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = 1;
    try {
        provider->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
    } catch (const cli::Exception& e) {
        EXPECT_STREQ(e.what(), "ParseProgramOptions failed");
        code = e.GetCode();
    }
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return code;
}

TEST(SdkContextProviderTest, OptionStringsAreParsedOnceAndAFailedParseIsRepeatedWithEverything) {
    SdkContextProvider refused;
    refused.AddProgramOptions({"--mode"});
    refused.AddProgramOptions({"ping", "--no-such-option"});
    EXPECT_EQ(ParseFailureCode(&refused), -1);
    EXPECT_EQ(ParseFailureCode(&refused), -1);
    EXPECT_EQ(SdkContext::GetLiveContextCount(), 0);

    SdkContextProvider help;
    help.AddProgramOptions({"--help"});
    EXPECT_EQ(ParseFailureCode(&help), 0);

    SdkContextProvider provider;
    provider.AddProgramOptions({"--mode"});
    provider.AddProgramOptions({"ping", "--stream-id", "first"});
    std::shared_ptr<const cli::SdkOptions> parsed;
    auto context = provider.GetOrCreateContext(SdkContext::Options::kDefault, &parsed);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->sdkSpecificOptions->mode, cli::Mode::Ping);
    EXPECT_EQ(parsed->sdkSpecificOptions->streamId, "first");

    // Strings added after the parse never take effect, also not for the next context.
    provider.AddProgramOptions({"--stream-id", "later"});
    context.reset();
    std::shared_ptr<const cli::SdkOptions> again;
    context = provider.GetOrCreateContext(SdkContext::Options::kDefault, &again);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(again, parsed);
    EXPECT_EQ(again->sdkSpecificOptions->streamId, "first");
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
