/*
 * Checks how the Express factory treats its inputs: options it can't use, options that yield no
 * admin client, and a session supplied by the caller. The session is a mock, so no backend is
 * needed. Failures are judged by the exception or callback and also by the process-wide count of
 * live SDK contexts, which shows whether anything was left behind. Program options are parsed once
 * per process, so the last test first finds out which outcome applies to it.
 */
#include "Api/Express/KovraExpress.h"
#include "Api/Express/KovraExpressOptions.h"
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Cli/SdkOptions.h"
#include "Cli/SdkSpecificCommandLineOptions.h"
#include "Sdk/Express/KovraExpressFactory.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/WaitUntil.h"
#include "SdkTest/MockKovra.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

// Derives from the public options type without coming from the builder, which is enough for the
// factory to refuse it.
class SessionExpressForeignOptions : public tavrin::express::KovraExpressOptions {};

TEST(SessionExpressFactoryTest, OptionsOfAnotherKindAreRefusedBeforeAnythingIsMade) {
    const auto kovra = std::make_shared<::testing::NiceMock<MockKovra>>();
    // Null and a foreign type take the same path and give the same message. Both elements are
    // spelled out as the same pointer type because a braced list in a range-for needs one common
    // type.
    for (const auto& options : {std::shared_ptr<const tavrin::express::KovraExpressOptions>(),
                                std::shared_ptr<const tavrin::express::KovraExpressOptions>(
                                    std::make_shared<SessionExpressForeignOptions>())}) {
        try {
            tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(options, kovra);
            // Reached only if the factory returned; the exception skips it.
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& exception) {
            EXPECT_THAT(exception.what(), ::testing::HasSubstr("KovraExpress options are of wrong type"));
        }
    }
    // Compared at once, without waiting: the refusal has to come before a context is created. The
    // count is static, so a context kept alive elsewhere in the process would fail this too.
    EXPECT_EQ(api::SdkContext::GetLiveContextCount(), 0);
}

TEST(SessionExpressFactoryTest, WithoutAnAdminClientTheCallbackHears500OrTheCallThrows) {
    const auto kovra = std::make_shared<::testing::NiceMock<MockKovra>>();
    // A plain int that is read right after the factory returns, so the callback has to run before
    // that.
    int calls = 0;
    api::express::KovraExpressOptionsBuilder withCallback;
    withCallback.WithAuthenticationData("this is no JSON object")
        .WithUnrecoverableErrorCallback(
            [&calls](const tavrin::common::RequestStatus& status, const std::string& message) {
                ++calls;
                EXPECT_EQ(status, tavrin::common::RequestStatus::kFailed);
                EXPECT_EQ(message, "Unable to create AdminApi");
            });
    EXPECT_EQ(tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(
                  withCallback.BuildKovraExpressOptions(), kovra),
              nullptr);
    EXPECT_EQ(calls, 1);

    // Same unusable data but no callback: the error has no other way out than an exception.
    api::express::KovraExpressOptionsBuilder without;
    without.WithAuthenticationData("this is no JSON object");
    EXPECT_THROW(tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(
                     without.BuildKovraExpressOptions(), kovra),
                 system::TavrinException);
    // Covers both attempts above, and polls because a context may be released a little after the
    // call that made it.
    EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }))
        << "nothing made is kept";
}

// The first parse of the process takes the options' token; the given session is started with it.
TEST(SessionExpressFactoryTest, AGivenSessionIsUsedAndStartedWithTheOptionsToken) {
    const tavrin::test::CapturingLogSink log;
    const auto kovra = std::make_shared<::testing::NiceMock<MockKovra>>();
    std::string started;
    // Start may be called on another thread than the one that reads `started` below.
    std::mutex startedMutex;
    // Writes to the test's locals by reference, so the Express object has to be gone before the
    // test returns; the last wait checks that.
    ON_CALL(*kovra, Start(::testing::_, ::testing::_, ::testing::_, ::testing::_))
        .WillByDefault(::testing::Invoke([&](const std::string& token, const auto&, const auto&, const auto&) {
            std::lock_guard<std::mutex> lock(startedMutex);
            started = token;
        }));
    api::express::KovraExpressOptionsBuilder builder;
    builder.WithAuthenticationToken("application-token");
    const auto options = builder.BuildKovraExpressOptions();

    // Whether this process parsed its options before decides what the factory can do.
    api::SdkContextProvider::instance_->AddProgramOptions(
        std::dynamic_pointer_cast<const api::express::KovraExpressOptions>(options)->ConvertToProgramOptions());
    std::shared_ptr<const cli::SdkOptions> parsed;
    auto context = api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, &parsed);
    // Missing when an earlier test in this process caused the parse, because this test's token
    // then came too late.
    const bool hasToken = parsed->sdkSpecificOptions->overridingAuthenticationToken.has_value();
    if (!hasToken) {
        // Without a token or an admin client no session could ever be authenticated.
        EXPECT_THROW(tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(options, kovra),
                     system::TavrinException);
        return;
    }
    auto express = tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(options, kovra);
    ASSERT_NE(express, nullptr);
    // The very same object is expected back, not a session made in its place.
    EXPECT_EQ(express->GetKovra(), kovra);
    EXPECT_TRUE(log.Contains("] and provided Kovra instance"));
    EXPECT_FALSE(log.Contains("application-token")) << "the printed options hold no credential";
    // The start isn't awaited by the factory call, so the token is polled for under the lock.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(startedMutex);
        return started == "application-token";
    }));
    const std::weak_ptr<tavrin::express::KovraExpress> weak = express;
    // Drops the test's own references first; after that the weak pointer shows whether something
    // else still holds the object.
    express.reset();
    context.reset();
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
