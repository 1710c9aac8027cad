/*
 * Checks a time-out object that lends a single timer to one attempt at a time. The fixture's tests
 * run on manual timers, where time moves just through Advance, and each time-out logs its name
 * with the clock's reading. The race test uses the SDK context's real timers and lets answers
 * compete with time-outs. In both, TryTake settles who gets an attempt, and a null from TryArm
 * means that the timer is still lent out.
 */
#include "Api/Chat/ReusableTimeout.h"

#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {
namespace {

using std::chrono::milliseconds;

// Short enough for the race test's sleeps of 0 to 1500 microseconds to end on both sides of it.
constexpr milliseconds kReusableTimeoutShort{1};

class ReusableTimeoutTest : public ::testing::Test {
protected:
    // Arms an attempt whose time-out is logged under its name.
    std::shared_ptr<ReusableTimeout::Attempt> Arm(const std::string& name) {
        // The entry carries the clock's milliseconds, so "second@25000" shows both who timed out
        // and when. The result is null while another attempt holds the timer.
        return timeout_->TryArm([this, name] { timedOut_.push_back(name + "@" + std::to_string(Now())); });
    }
    int64_t Now() const { return std::chrono::duration_cast<milliseconds>(timers_->Now()).count(); }
    void Advance(milliseconds duration) { timers_->AdvanceBy(duration); }

    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    // Not const, because one test drops the owner while an attempt is still armed.
    std::shared_ptr<ReusableTimeout> timeout_ = std::make_shared<ReusableTimeout>(timers_, milliseconds(15000));
    std::vector<std::string> timedOut_;
};

TEST_F(ReusableTimeoutTest, EachAttemptTimesOutAFullTimeOutAfterItWasArmedOnOneTimer) {
    EXPECT_EQ(timers_->GetCreatedTimerCount(), 0u) << "made at the first arming";
    auto first = Arm("first");
    ASSERT_TRUE(first);
    Advance(milliseconds(10000));
    EXPECT_TRUE(first->TryTake()) << "answered first";
    // Armed while the first attempt's wait still runs: the wait is replaced, not inherited.
    auto second = Arm("second");
    ASSERT_TRUE(second);
    // The second attempt was armed at 10000 and is due at 25000. This step ends at 24999 and
    // passes 15000, where the first attempt's wait would have ended.
    Advance(milliseconds(14999));
    EXPECT_TRUE(timedOut_.empty());
    Advance(milliseconds(1));
    EXPECT_EQ(timedOut_, std::vector<std::string>{"second@25000"});
    EXPECT_FALSE(second->TryTake()) << "the late answer is dropped";
    auto third = Arm("third");
    ASSERT_TRUE(third) << "free again once the time-out took its attempt";
    Advance(milliseconds(15000));
    EXPECT_EQ(timedOut_, (std::vector<std::string>{"second@25000", "third@40000"}));
    // The first attempt was taken by its answer, and later attempts on the same timer do not make
    // it available again.
    EXPECT_FALSE(first->TryTake());
    ASSERT_EQ(timers_->GetCreatedTimerCount(), 1u);
    EXPECT_EQ(timers_->GetCreatedTimers()[0].first, std::chrono::seconds(15));
}

TEST_F(ReusableTimeoutTest, TheTimerServesOneAttemptUntilItIsTaken) {
    auto first = Arm("first");
    ASSERT_TRUE(first);
    // A refused arming returns null at once and leaves the first attempt untouched, which the next
    // line shows by taking it.
    EXPECT_FALSE(Arm("second")) << "the caller times the second request some other way";
    EXPECT_TRUE(first->TryTake());
    EXPECT_FALSE(first->TryTake()) << "taken once";
    auto third = Arm("third");
    ASSERT_TRUE(third);
    Advance(milliseconds(15000));
    EXPECT_EQ(timedOut_, std::vector<std::string>{"third@15000"});
}

TEST_F(ReusableTimeoutTest, AnAnsweredAttemptReleasesItsTimeOutWorkAndItsWaitLapsesQuietly) {
    auto held = std::make_shared<int>(1);
    // Once held is reset, the time-out's closure is what keeps the object alive, so expiry of the
    // weak pointer shows that the closure has been destroyed.
    const std::weak_ptr<int> watched = held;
    bool ran = false;
    auto attempt = timeout_->TryArm([held, &ran] { ran = true; });
    held.reset();
    ASSERT_TRUE(attempt);
    EXPECT_FALSE(watched.expired());
    EXPECT_TRUE(attempt->TryTake());
    EXPECT_TRUE(watched.expired()) << "the answer does not keep what the time-out would have used";
    Advance(milliseconds(20000));
    EXPECT_FALSE(ran);
}

TEST_F(ReusableTimeoutTest, NothingTimesOutOnceTheOwnerIsGone) {
    auto attempt = Arm("orphan");
    ASSERT_TRUE(attempt);
    // The test holds the attempt separately. Dropping the owner silences the time-out but does not
    // take the attempt, so TryTake still succeeds afterwards.
    timeout_.reset();
    Advance(milliseconds(20000));
    EXPECT_TRUE(timedOut_.empty());
    EXPECT_TRUE(attempt->TryTake()) << "the answer still gets through";
}

// On the context's real timers, answers race with time-outs of a millisecond: every attempt is taken exactly
// once, and no time-out comes early, as one would when a wait armed for an earlier attempt fired for a later one.
TEST(ReusableTimeoutRaceTest, AnswersAndTimeOutsTakeEachAttemptOnceAndNoTimeOutComesEarly) {
    constexpr int kReusableTimeoutAttempts = 300;
    const auto context = SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
    context->StartIfStopped();
    // One slot per attempt. The time-out may write it on another thread than the test's, hence the
    // atomics.
    struct Outcome {
        std::atomic<int> answered{0};
        std::atomic<int> timedOut{0};
        std::atomic<bool> early{false};
    };
    // Built at full size because the closures keep references to its elements, and declared
    // outside the block so that it outlives the time-out object.
    std::vector<Outcome> outcomes(kReusableTimeoutAttempts);
    {
        const auto timeout = std::make_shared<ReusableTimeout>(context->GetTimerFactory(), kReusableTimeoutShort);
        for (int index = 0; index < kReusableTimeoutAttempts; ++index) {
            Outcome& outcome = outcomes[index];
            std::shared_ptr<ReusableTimeout::Attempt> attempt;
            std::chrono::steady_clock::time_point armed;
            // Free again once the previous attempt's time-out has run.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                // Read before arming, so the measured wait cannot come out shorter than the real
                // one. It is renewed on each try because a refused try arms nothing.
                armed = std::chrono::steady_clock::now();
                attempt = timeout->TryArm([&outcome, armed] {
                    if (std::chrono::steady_clock::now() - armed < kReusableTimeoutShort) {
                        outcome.early = true;
                    }
                    ++outcome.timedOut;
                });
                return attempt != nullptr;
            }));
            // Around the time-out: before it, at it, or after it.
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (index % 4)));
            if (attempt->TryTake()) {
                ++outcome.answered;
            }
        }
        // Arming succeeds once the last attempt has been taken. Without this wait the owner could
        // go first, and that attempt's time-out would never be counted.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return timeout->TryArm([] {}) != nullptr; }));
    }
    // A time-out's work runs just after it took its attempt.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        for (const auto& outcome : outcomes) {
            if (outcome.answered + outcome.timedOut == 0) {
                return false;
            }
        }
        return true;
    }));
    int answered = 0;
    for (int index = 0; index < kReusableTimeoutAttempts; ++index) {
        SCOPED_TRACE(index);
        // A sum of 2 would mean that both sides took the attempt, and 0 that neither did.
        EXPECT_EQ(outcomes[index].answered + outcomes[index].timedOut, 1);
        EXPECT_FALSE(outcomes[index].early);
        answered += outcomes[index].answered;
    }
    // Both sides must have won at least once in the 300 attempts, otherwise the run did not
    // exercise the race.
    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, kReusableTimeoutAttempts);
    context->StopIfNoMoreStartsOutstanding();
}

}  // namespace
}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
