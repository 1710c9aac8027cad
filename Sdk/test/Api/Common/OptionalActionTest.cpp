/*
 * Tests three small helpers: an action that can be performed at most once, an adapter that ends a
 * registration when it is destroyed, and the removal of transparent decorators around a service.
 * The action tests count runs alongside the debug assertions caught by ExpectedDebugAssertions, so
 * a refused Perform must leave a trace without running anything. The decorator tests build nested
 * layers and compare the pointers that come out.
 */
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Common/OptionalAction.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Disposable/DisposableFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using tavrin::sdk::api::common::OptionalAction;

TEST(OptionalActionTest, RunsOnceAndWarnsWhenPerformedAgain) {
    int runs = 0;
    OptionalAction action([&] { ++runs; });
    EXPECT_TRUE(action.IsPresent());
    action.Perform();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(action.IsPresent());
    // Installed after the first Perform, so the count of 1 belongs to the second one alone.
    tavrin::test::ExpectedDebugAssertions expected;
    action.Perform();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(expected.Count(), 1u);
}

TEST(OptionalActionTest, ADismissedOrDestroyedActionNeverRuns) {
    int runs = 0;
    {
        OptionalAction action([&] { ++runs; });
        action.Dismiss();
        EXPECT_FALSE(action.IsPresent());
        // Dismissing twice is accepted; no assertion is expected for it.
        action.Dismiss();
        tavrin::test::ExpectedDebugAssertions expected;
        action.Perform();
        EXPECT_EQ(expected.Count(), 1u);
    }
    {
        // Goes out of scope without being performed, which must not run the action.
        OptionalAction destroyed([&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
}

TEST(OptionalActionTest, PerformFromInsideTheActionWarnsAndAThrowingActionCountsAsPerformed) {
    std::shared_ptr<OptionalAction> action;
    bool presentInside = true;
    // The lambda captures the pointer by reference, so the action does not own itself and is still
    // freed.
    action = std::make_shared<OptionalAction>([&] {
        // The action is already marked as used when its body starts, so the nested Perform below
        // warns instead of recursing.
        presentInside = action->IsPresent();
        action->Perform();
    });
    tavrin::test::ExpectedDebugAssertions expected;
    action->Perform();
    EXPECT_FALSE(presentInside);
    EXPECT_EQ(expected.Count(), 1u);

    OptionalAction throwing([] { throw std::runtime_error("retry failed"); });
    // The exception reaches the caller, yet the action is spent and cannot be retried through the
    // same object.
    EXPECT_THROW(throwing.Perform(), std::runtime_error);
    EXPECT_FALSE(throwing.IsPresent());
}

TEST(OptionalActionTest, OfConcurrentPerformsExactlyOneRuns) {
    std::atomic<int> runs{0};
    OptionalAction action([&] { ++runs; });
    tavrin::test::ExpectedDebugAssertions expected;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] { action.Perform(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(runs, 1);
    // Of eight calls one runs the action, and each of the other seven raises an assertion.
    EXPECT_EQ(expected.Count(), 7u);
}

TEST(CommonToSdkDisposableAdapterTest, DestroyingTheAdapterEndsTheRegistrationOnce) {
    const tavrin::disposable::DisposableFactory factory;
    int ended = 0;
    {
        tavrin::sdk::api::common::CommonToSdkDisposableAdapter adapter(factory.CreateAnyDisposable([&] { ++ended; }));
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(ended, 1);
    { tavrin::sdk::api::common::CommonToSdkDisposableAdapter empty(nullptr); }
}

class Service {
public:
    virtual ~Service() = default;
};

class Decorator : public Service, public tavrin::sdk::api::ITransparentDecorator<Service> {
public:
    explicit Decorator(std::shared_ptr<Service> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<Service> GetInner() const override { return inner_; }

private:
    std::shared_ptr<Service> inner_;
};

class OtherDecorator : public Decorator {
public:
    using Decorator::Decorator;
};

TEST(TransparentDecoratorHelperTest, UnwrapRemovesEveryTransparentLayer) {
    using tavrin::sdk::api::TransparentDecoratorHelper;
    const auto service = std::make_shared<Service>();
    const auto once = std::make_shared<Decorator>(service);
    // The layers from outside in are OtherDecorator, Decorator, service.
    const std::shared_ptr<Service> twice = std::make_shared<OtherDecorator>(once);
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(std::shared_ptr<Service>()), nullptr);
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap<Service>(service), service);
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(twice), service);
    // The reference form must lead to the same service object, hence the comparison of addresses.
    EXPECT_EQ(&TransparentDecoratorHelper::Unwrap<Service>(*twice), service.get());
    const std::shared_ptr<Service> decoratedOther =
        std::make_shared<Decorator>(std::make_shared<OtherDecorator>(service));
    // The decorator-specific form stops at the first layer of another class.
    EXPECT_EQ((TransparentDecoratorHelper::UnwrapDecorator<OtherDecorator, Service>(decoratedOther)), decoratedOther);
    // Only the outer OtherDecorator is removed. The next layer is a plain Decorator, so unwrapping
    // stops there although service lies deeper.
    EXPECT_EQ((TransparentDecoratorHelper::UnwrapDecorator<OtherDecorator, Service>(twice)), once);
}

}  // namespace
