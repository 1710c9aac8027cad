#include "Api/SdkContextProvider.h"

#include "Common/Environment/ITimer.h"
#include "Common/Network/ITimerFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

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
    EXPECT_EQ(parsed, nullptr);

    const std::weak_ptr<SdkContext> weakFirst = first;
    first.reset();
    EXPECT_TRUE(weakFirst.expired());

    // Without options, the options in effect ask for termination-signal handling.
    const auto second = provider->GetOrCreateContext(boost::none, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetOptions().enableProcessTerminationSignalHandling);
}

bool TimerFires(network::ITimerFactory& timerFactory) {
    auto fired = std::make_shared<std::promise<void>>();
    auto future = fired->get_future();
    const auto timer = timerFactory.CreateTimer(std::chrono::milliseconds(1), "test");
    timer->RegisterTimeoutHandler([fired](const std::shared_ptr<environment::ITimer>&) { fired->set_value(); });
    timer->Start();
    return future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

TEST(SdkContextProviderTest, TimersRunWhileAnythingHoldsTheTimerFactory) {
    auto context = SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
    ASSERT_NE(context, nullptr);
    const auto timerFactory = context->GetTimerFactory();
    ASSERT_NE(timerFactory, nullptr);
    const std::weak_ptr<SdkContext> weakContext = context;
    context.reset();
    ASSERT_TRUE(weakContext.expired());
    EXPECT_TRUE(TimerFires(*timerFactory));
}

TEST(SdkContextProviderTest, ContextHandsOutItsServices) {
    const auto context = SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(context->GetDispatcherFactory(), nullptr);
    EXPECT_NE(context->GetObservableFactory(), nullptr);
    EXPECT_NE(context->GetObservablePropertyFactory(), nullptr);
    EXPECT_NE(context->GetBackoffDelayCalculatorFactory(), nullptr);
    // Render devices are not part of this context.
    EXPECT_EQ(context->GetRenderDeviceUtilities(), nullptr);

    // The timer server runs: a timer fires.
    const auto timerFactory = context->GetTimerFactory();
    ASSERT_NE(timerFactory, nullptr);
    EXPECT_TRUE(TimerFires(*timerFactory));
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
