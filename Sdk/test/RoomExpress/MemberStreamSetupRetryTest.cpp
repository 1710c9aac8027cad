/*
 * Checks which stream setup failures are taken over for a retry, and when the retry runs. A
 * dispatcher driven by hand stands in for real waiting, and a counting action shows whether the
 * retry was performed. Each table case feeds one retry object a series of failures, since the
 * delay depends on how many came before. A second test destroys the retry object while a retry is
 * still waiting.
 */
#include "Api/Express/MemberStreamSetupRetry.h"

#include "../Support/ManualDispatcherWithDelay.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::common::RequestStatus;

// Counts how often it is performed. Presence is fixed at construction, so a test can offer a
// failure that has no usable action.
class SetupRetryAction : public tavrin::common::OptionalAction {
public:
    explicit SetupRetryAction(bool present) : present_(present) {}
    bool IsPresent() const override { return present_; }
    void Perform() override { ++performed; }
    void Dismiss() override {}

    int performed = 0;

private:
    const bool present_;
};

struct SetupRetryStep {
    RequestStatus status;
    bool actionPresent;
    // Taken over by a retry that runs after this delay; zero when the application is to hear of it.
    std::chrono::milliseconds retryAfter;
};

// One call's setup failures in order: the first two not-ready ones with an action are retried after 1 s and
// 4 s; every other failure, and a third not-ready one, is the application's.
TEST(MemberStreamSetupRetryTest, RetriesTheFirstTwoNotReadySetupsAfterOneAndFourSeconds) {
    using std::chrono::milliseconds;
    // Marks a step that must not be retried; the loop compares each step's delay with it to get
    // the expected result of TryRetry.
    const milliseconds none(0);
    struct Case {
        const char* name;
        std::vector<SetupRetryStep> steps;
    };
    // The delay goes by the position among all failures, not among the not-ready ones: after a
    // kFailed in first place, the next kNotReady waits 4000 ms instead of 1000 ms, and the one
    // after that is refused.
    const std::vector<Case> cases = {
        {"three not-ready",
         {{RequestStatus::kNotReady, true, milliseconds(1000)},
          {RequestStatus::kNotReady, true, milliseconds(4000)},
          {RequestStatus::kNotReady, true, none}}},
        {"another status after a not-ready",
         {{RequestStatus::kNotReady, true, milliseconds(1000)}, {RequestStatus::kFailed, true, none}}},
        {"another status first still counts",
         {{RequestStatus::kFailed, true, none},
          {RequestStatus::kNotReady, true, milliseconds(4000)},
          {RequestStatus::kNotReady, true, none}}},
        {"not-ready without an action", {{RequestStatus::kNotReady, false, none}}},
        {"unauthorized", {{RequestStatus::kUnauthorized, true, none}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto dispatcher =
            std::make_shared<ManualDispatcherWithDelay>(std::make_shared<tavrin::test::SettableTimeProvider>());
        // A new retry object and dispatcher for each case, because the count of failures lives on
        // from step to step and must start at zero here.
        api::express::MemberStreamSetupRetry retry(dispatcher);
        for (size_t i = 0; i < item.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& step = item.steps[i];
            const auto action = std::make_shared<SetupRetryAction>(step.actionPresent);
            const bool retried = retry.TryRetry(step.status, action);
            EXPECT_EQ(retried, step.retryAfter != none);
            if (!retried) {
                // A refused failure must leave nothing scheduled, and earlier retries have run by
                // now, so the queue has to be empty.
                EXPECT_TRUE(dispatcher->PendingDelays().empty());
                continue;
            }
            // Stops one millisecond short of the delay, for example at 999 of 1000 ms, then takes
            // the last one, so a retry that is early or late fails.
            dispatcher->Advance(step.retryAfter - milliseconds(1));
            EXPECT_EQ(action->performed, 0);
            dispatcher->Advance(milliseconds(1));
            EXPECT_EQ(action->performed, 1);
        }
    }
}

TEST(MemberStreamSetupRetryTest, ARetryNotRunYetIsCancelledWithTheRetryState) {
    const auto dispatcher =
        std::make_shared<ManualDispatcherWithDelay>(std::make_shared<tavrin::test::SettableTimeProvider>());
    const auto action = std::make_shared<SetupRetryAction>(true);
    {
        api::express::MemberStreamSetupRetry retry(dispatcher);
        EXPECT_TRUE(retry.TryRetry(RequestStatus::kNotReady, action));
        EXPECT_EQ(dispatcher->PendingDelays().size(), 1u);
    }
    // Leaving the block destroyed the retry object, which must take its scheduled work off the
    // dispatcher.
    EXPECT_TRUE(dispatcher->PendingDelays().empty());
    // Goes well past the first delay of 1000 ms, so a retry left behind would have run by now.
    dispatcher->Advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(action->performed, 0);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
