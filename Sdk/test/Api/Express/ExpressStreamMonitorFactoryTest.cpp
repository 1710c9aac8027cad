/*
 * Tests how monitors made by the factory turn reported metrics into a retry, a restart, a failure
 * or a question to the application. The callbacks write each outcome as text into a journal, which
 * a test compares with an expected list. Time comes from a manual timer factory, so delayed
 * outcomes fall due when a test advances it; they then run on a dispatcher thread, hence the waits
 * on the journal. The last tests cover the printed form and the rounding of the option records.
 */
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/IStreamMonitor.h"
#include "Api/Express/MonitorOptions.h"
#include "Api/Express/MonitorOptionsBuilder.h"

#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Random/IRandomFloatGenerator.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavrin::common::RequestStatus;
using tavrin::kovra::StreamEndedReason;
using Factory = api::express::ExpressStreamMonitorFactory;

// The largest draw below 1, so each delay is just short of its bound.
class ExpressHighDraw final : public random::IRandomFloatGenerator {
public:
    float GenerateRandomNumber() override { return 0.999f; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }
};

// The journal stores what operator<< prints, so a change to the RetryOptions printer breaks the
// retry tests as well as the printer test.
template <typename T>
std::string PrintedOf(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Every callback of the monitor, as text, from whichever thread it comes.
class ExpressMonitorJournal {
public:
    void Add(const std::string& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    std::vector<std::string> Entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }
    // Satisfied by count or more entries, so tests compare the content afterwards. Entries takes
    // the lock itself; holding mutex_ here would lock a non-recursive mutex twice.
    bool WaitFor(size_t count) const {
        return tavrin::test::WaitUntil([this, count] { return Entries().size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

class ExpressStreamMonitorFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<api::express::IStreamMonitor> Make(uint64_t attempt,
                                                       const boost::optional<Factory::SetupFailedCallback>& setupFailed,
                                                       const boost::optional<Factory::StreamEndedCallback>& streamEnded,
                                                       bool retryOnUnauthorized = true) {
        // The texts written here are the vocabulary of the expected lists: "retry" with its
        // options, "restart", and "failure" with the numeric status. The 1000 ms is the delay
        // bound at attempt 0, from which later attempts grow.
        return factory_.CreateExpressStreamMonitor(
            attempt, [this](const api::express::RetryOptions& options) { journal_.Add("retry " + PrintedOf(options)); },
            [this] { journal_.Add("restart"); },
            [this](const RequestStatus& status) {
                journal_.Add("failure " + std::to_string(static_cast<int>(status)));
            },
            1000ms, setupFailed, streamEnded, boost::none, retryOnUnauthorized);
    }

    // The application's callback: keeps the action, so the test can perform, dismiss or drop it.
    Factory::SetupFailedCallback KeepSetupAction() {
        return [this](const RequestStatus& status, const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            journal_.Add("asked " + std::to_string(static_cast<int>(status)));
            action_ = action;
        };
    }
    Factory::StreamEndedCallback KeepEndedAction() {
        return [this](const StreamEndedReason& reason, const std::string& description,
                      const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            // IsPresent prints as 1 or 0 and tells whether the application was offered a restart.
            // For reason 8 the entry reads "ended 8 why present 1".
            journal_.Add("ended " + std::to_string(static_cast<int>(reason)) + " " + description + " present " +
                         std::to_string(action->IsPresent()));
            action_ = action;
        };
    }

    static api::express::IStreamMonitor::MetricValue Ended(StreamEndedReason reason) {
        return std::make_pair(reason, std::string("why"));
    }

    tavrin::test::ThreadingTestServices threading_;
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    // Initialised from threading_ and timers_, so those must stay declared above it. With the
    // fixed draw a delay is 0.999 of its bound, for example 1998 ms of 2000.
    const Factory factory_{nullptr, threading_.dispatcherFactory, timers_,
                           std::make_shared<const network::BackoffDelayCalculator>(std::make_shared<ExpressHighDraw>(),
                                                                                   Factory::kDefaultMaximumDelay)};
    ExpressMonitorJournal journal_;
    // Declared after journal_ and so destroyed before it: an undecided setup action reports a
    // failure when dropped, and that still needs a journal to write to.
    std::shared_ptr<tavrin::common::OptionalAction> action_;
};

TEST_F(ExpressStreamMonitorFactoryTest, ImmediateSetupFailureDecisions) {
    struct Case {
        RequestStatus status;
        uint64_t attempt;
        bool retryOnUnauthorized;
        std::vector<std::string> expected;
    };
    // On attempt 0 with the flag on, a 401 is retried at once without the existing token, and the
    // retry carries 0 + 1 = 1. On attempt 2 it fails with either flag. Success leaves no entry,
    // and the remaining rows fail at once.
    const Case cases[] = {
        {RequestStatus::kOk, 0, true, {}},
        {RequestStatus::kUnauthorized,
         0,
         true,
         {"retry RetryOptions[RetryAttempt=1, ExistingStreamTokenUse=DoNotUse]"}},
        {RequestStatus::kUnauthorized, 0, false, {"failure 401"}},
        {RequestStatus::kUnauthorized, 2, true, {"failure 401"}},
        {RequestStatus::kUnauthorized, 2, false, {"failure 401"}},
        {RequestStatus::kNotReady, 0, true, {"failure 599"}},
        {RequestStatus::kFailed, 0, true, {"failure 500"}},
        {RequestStatus::kBadRequest, 4, true, {"failure 400"}},
        {RequestStatus::kGone, 0, true, {"failure 410"}},
    };
    for (const auto& c : cases) {
        journal_.Clear();
        // The monitor is a temporary that dies with this statement, so the outcome has to be
        // complete by then, with no time advanced.
        Make(c.attempt, boost::none, boost::none, c.retryOnUnauthorized)
            ->Report(api::express::StreamMonitorMetric::StreamSetupFailed, c.status);
        EXPECT_EQ(journal_.Entries(), c.expected) << static_cast<int>(c.status) << " on attempt " << c.attempt;
    }
}

TEST_F(ExpressStreamMonitorFactoryTest, DelayedRetriesWaitTheirBackoffAndRunOnTheRetryDispatcher) {
    struct Case {
        RequestStatus status;
        uint64_t attempt;
        std::chrono::milliseconds ceiling;
    };
    // The bound doubles with each attempt from 1000 ms: attempt 3 gives 1000 * 8 = 8000 and
    // attempt 5 gives 32000. Attempt 10 would give 1024000 and is held at 60000.
    const Case cases[] = {
        {RequestStatus::kRateLimited, 0, 1000ms},
        {RequestStatus::kCapacity, 3, 8000ms},
        {RequestStatus::kTimeout, 5, 32000ms},
        {RequestStatus::kRateLimited, 10, 60000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        journal_.Clear();
        // Kept in a variable, since releasing the monitor would cancel its delayed retry.
        const auto monitor = Make(c.attempt, boost::none, boost::none);
        monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, c.status);
        // Just short of the bound: 0.999 of it.
        EXPECT_EQ(timers_->AdvanceBy(c.ceiling * 99 / 100), 0u);
        // With a bound of 8000 ms the clock has moved 7920, short of the 7992 ms delay; these last
        // 80 ms pass it. The retry runs on another thread, so the journal may fill a moment later.
        EXPECT_EQ(timers_->AdvanceBy(c.ceiling / 100), 1u);
        ASSERT_TRUE(journal_.WaitFor(1));
        EXPECT_EQ(journal_.Entries(),
                  std::vector<std::string>{"retry RetryOptions[RetryAttempt=" + std::to_string(c.attempt + 1) +
                                           ", ExistingStreamTokenUse=UseIfProvided]"});
    }
}

TEST_F(ExpressStreamMonitorFactoryTest, OnlyTheFirstOfConsecutiveTimeoutsIsRetried) {
    const auto monitor = Make(0, boost::none, boost::none);
    // The first timeout schedules a retry; the second in a row fails at once. The capacity status
    // breaks the run, so the timeout after it counts as a first one again and adds no failure.
    monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kTimeout);
    monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kTimeout);
    EXPECT_EQ(journal_.Entries(), std::vector<std::string>{"failure 504"});
    monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kCapacity);
    monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kTimeout);
    EXPECT_EQ(journal_.Entries().size(), 1u);
    // One retry is pending at a time: the last one.
    timers_->AdvanceBy(1000ms);
    ASSERT_TRUE(journal_.WaitFor(2));
    // Reports do not advance the attempt: the monitor was made for attempt 0, so the retry carries
    // 1 however many statuses came before it.
    EXPECT_EQ(journal_.Entries().back(), "retry RetryOptions[RetryAttempt=1, ExistingStreamTokenUse=UseIfProvided]");
}

TEST_F(ExpressStreamMonitorFactoryTest, TheApplicationsActionRetriesWhenPerformedAndFailsWhenDismissedOrDropped) {
    struct Case {
        const char* name;
        RequestStatus status;
        // Takes the pointer by reference, so a dropping case releases the fixture's own action_
        // and not a copy.
        std::function<void(std::shared_ptr<tavrin::common::OptionalAction>&)> decide;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"401 performed",
         RequestStatus::kUnauthorized,
         [](auto& action) { action->Perform(); },
         {"asked 401", "retry RetryOptions[RetryAttempt=1, ExistingStreamTokenUse=DoNotUse]"}},
        {"401 dismissed",
         RequestStatus::kUnauthorized,
         [](auto& action) { action->Dismiss(); },
         {"asked 401", "failure 401"}},
        {"401 dropped",
         RequestStatus::kUnauthorized,
         [](auto& action) { action.reset(); },
         {"asked 401", "failure 401"}},
        {"599 performed twice",
         RequestStatus::kNotReady,
         [](auto& action) {
             action->Perform();
             // A second performance only logs.
             const tavrin::test::ExpectedDebugAssertions expected;
             action->Perform();
             EXPECT_EQ(expected.Count(), 1u);
             // Dropping an action already performed must add no failure after the retry.
             action.reset();
         },
         {"asked 599", "retry RetryOptions[RetryAttempt=1, ExistingStreamTokenUse=UseIfProvided]"}},
        {"599 dropped", RequestStatus::kNotReady, [](auto& action) { action.reset(); }, {"asked 599", "failure 599"}},
    };
    for (const auto& c : cases) {
        journal_.Clear();
        // retryOnUnauthorized is false, yet the application is asked about the 401 and may choose
        // the retry. The test's monitor is released with this statement, before decide runs, so
        // the action has to work without that reference.
        Make(0, KeepSetupAction(), boost::none, false)
            ->Report(api::express::StreamMonitorMetric::StreamSetupFailed, c.status);
        // Nothing is decided while the application holds the action.
        EXPECT_EQ(journal_.Entries().size(), 1u) << c.name;
        c.decide(action_);
        action_.reset();
        EXPECT_EQ(journal_.Entries(), c.expected) << c.name;
    }
}

TEST_F(ExpressStreamMonitorFactoryTest, AnApplicationThatKeepsNoActionHasTheFailureReportedAtOnce) {
    // The callback ignores its action, so the last reference goes once the call is over, and
    // dropping counts as a refusal. The journal shows the question came first.
    Make(0, Factory::SetupFailedCallback([this](const RequestStatus&, const auto&) { journal_.Add("asked"); }),
         boost::none, false)
        ->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kUnauthorized);
    EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"asked", "failure 401"}));
}

TEST_F(ExpressStreamMonitorFactoryTest, StreamEndDecisions) {
    struct Case {
        int reason;
        std::vector<std::string> withCallback;
        std::vector<std::string> withoutCallback;
    };
    // Three groups: 1, 3 and 7 restart with or without a callback; 0 and 2 tell the callback but
    // offer no action; 5, 6, 8 and 9 offer a restart the application may perform. Without a
    // callback the last two groups leave no entry.
    const Case cases[] = {
        {0, {"ended 0 why present 0"}, {}}, {1, {"restart"}, {"restart"}},      {2, {"ended 2 why present 0"}, {}},
        {3, {"restart"}, {"restart"}},      {5, {"ended 5 why present 1"}, {}}, {6, {"ended 6 why present 1"}, {}},
        {7, {"restart"}, {"restart"}},      {8, {"ended 8 why present 1"}, {}}, {9, {"ended 9 why present 1"}, {}},
    };
    for (const auto& c : cases) {
        for (const bool withCallback : {true, false}) {
            journal_.Clear();
            Make(0, boost::none, withCallback ? boost::make_optional(KeepEndedAction()) : boost::none)
                ->Report(api::express::StreamMonitorMetric::StreamEnded,
                         Ended(static_cast<StreamEndedReason>(c.reason)));
            EXPECT_EQ(journal_.Entries(), withCallback ? c.withCallback : c.withoutCallback)
                << "reason " << c.reason << " with callback " << withCallback;
            // action_ is null when no callback was given or when the monitor restarted by itself,
            // hence the check before IsPresent.
            if (action_ && action_->IsPresent()) {
                action_->Perform();
                EXPECT_EQ(journal_.Entries().back(), "restart") << "reason " << c.reason;
            }
            action_.reset();
        }
    }
}

TEST_F(ExpressStreamMonitorFactoryTest, ADismissedRestartDoesNothingFurther) {
    Make(0, boost::none, KeepEndedAction())
        ->Report(api::express::StreamMonitorMetric::StreamEnded, Ended(StreamEndedReason::KovraStop));
    // A declined restart ends quietly, unlike a declined setup retry, which reports a failure:
    // neither Dismiss nor the drop after it adds an entry.
    action_->Dismiss();
    action_.reset();
    EXPECT_EQ(journal_.Entries(), std::vector<std::string>{"ended 8 why present 1"});
}

TEST_F(ExpressStreamMonitorFactoryTest, ACapacityEndRestartsAfterTheBackoffUnlessTheMonitorIsGone) {
    auto monitor = Make(1, boost::none, boost::none);
    monitor->Report(api::express::StreamMonitorMetric::StreamEnded, Ended(StreamEndedReason::Capacity));
    // Attempt 1 has a bound of 2 * 1000 ms, so the delay is 1998 ms: nothing is due at 1900, and
    // the next 100 ms bring the clock to 2000.
    EXPECT_EQ(timers_->AdvanceBy(1900ms), 0u);
    timers_->AdvanceBy(100ms);
    ASSERT_TRUE(journal_.WaitFor(1));
    EXPECT_EQ(journal_.Entries(), std::vector<std::string>{"restart"});

    monitor->Report(api::express::StreamMonitorMetric::StreamEnded, Ended(StreamEndedReason::Capacity));
    // The pending restart goes with the monitor. Its delay is again under 2 s, so the 60 s below
    // would have brought it due.
    monitor.reset();
    timers_->AdvanceBy(60s);
    EXPECT_EQ(journal_.Entries().size(), 1u);
}

// The one-slot dispatcher is busy with one retry and holds another: a third delayed one is refused, and
// is reported as a failure with the status that asked for it instead of being lost.
TEST_F(ExpressStreamMonitorFactoryTest, ARetryTheFullRetryDispatcherRefusesIsReportedAsAFailure) {
    // busy tells the test that the first retry is running; release lets it finish. Between the two
    // the dispatcher thread is held.
    std::promise<void> busy;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    const auto monitor = factory_.CreateExpressStreamMonitor(
        0,
        [&](const api::express::RetryOptions&) {
            if (first) {
                first = false;
                busy.set_value();
                released.wait();
            }
            journal_.Add("retry");
        },
        [this] { journal_.Add("restart"); },
        [this](const RequestStatus& status) { journal_.Add("failure " + std::to_string(static_cast<int>(status))); },
        1000ms, boost::none, boost::none, boost::none, true);

    monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kRateLimited);
    timers_->AdvanceBy(1000ms);
    // Waits until the retry has left the queue for the thread; otherwise it could still fill the
    // one slot, and the restart below would be the one refused.
    busy.get_future().wait();
    monitor->Report(api::express::StreamMonitorMetric::StreamEnded, Ended(StreamEndedReason::Capacity));
    timers_->AdvanceBy(1000ms);
    monitor->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kCapacity);
    timers_->AdvanceBy(1000ms);
    // Read without waiting, as the refusal is reported while the timer fires and not on the
    // blocked dispatcher. 503 is the status of the third report, not that of the first.
    EXPECT_EQ(journal_.Entries(), std::vector<std::string>{"failure 503"});

    release.set_value();
    ASSERT_TRUE(journal_.WaitFor(3));
    EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"failure 503", "retry", "restart"}));
}

// A retry job commonly drops the attempt's monitor, whose dispatcher runs that very job.
TEST_F(ExpressStreamMonitorFactoryTest, AMonitorReleasedOnItsOwnRetryDispatcherIsNotWaitedFor) {
    // The callback has to reach a monitor that does not exist yet when the callback is made, so
    // both share this holder. The resulting ownership cycle lasts until the callback empties the
    // holder.
    auto holder = std::make_shared<std::shared_ptr<api::express::IStreamMonitor>>();
    std::promise<std::thread::id> done;
    *holder = factory_.CreateExpressStreamMonitor(
        0,
        [holder, &done](const api::express::RetryOptions&) {
            // Releases the monitor on its dispatcher's own thread, where a destructor that joined
            // the thread would wait for itself.
            holder->reset();
            done.set_value(std::this_thread::get_id());
        },
        [] {}, [](const RequestStatus&) {}, 1000ms, boost::none, boost::none, boost::none, true);
    (*holder)->Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kRateLimited);
    timers_->AdvanceBy(1000ms);
    auto future = done.get_future();
    // The bounded wait turns a stalled release into a failed assertion. The promise is set after
    // the reset, so once the future is ready the test can read *holder without a race.
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
    EXPECT_EQ(*holder, nullptr);
}

TEST(ExpressMonitorRecordsTest, Printers) {
    using api::express::ExistingStreamTokenUse;
    EXPECT_EQ(PrintedOf(api::express::RetryOptions(3, ExistingStreamTokenUse::DoNotUse)),
              "RetryOptions[RetryAttempt=3, ExistingStreamTokenUse=DoNotUse]");
    // A value outside the enum prints with its type name and number.
    EXPECT_EQ(PrintedOf(api::express::RetryOptions(0, static_cast<ExistingStreamTokenUse>(9))),
              "RetryOptions[RetryAttempt=0, ExistingStreamTokenUse=[Unknown "
              "tavrin::sdk::api::express::ExistingStreamTokenUse=9]]");
    api::express::MonitorOptionsBuilder builder;
    // A builder without settings gives the defaults. The temporary pointer lives to the end of the
    // statement, so the reference from dynamic_cast stays valid while it is printed; a wrong type
    // would throw.
    EXPECT_EQ(PrintedOf(dynamic_cast<const api::express::MonitorOptions&>(*builder.BuildMonitorOptions())),
              "MonitorOptions[MonitorFrameRate=1, FrameRateThreshold=2Hz, MonitoringInterval=4000ms, "
              "ConditionCountForNotificationThreshold=3]");
    // The builder is used again after a build, and the threshold, not set here, keeps its 2 Hz.
    builder.WithMonitorFrameRate(false).WithMonitoringInterval(250ms).WithConditionCountForNotificationThreshold(7);
    EXPECT_EQ(PrintedOf(dynamic_cast<const api::express::MonitorOptions&>(*builder.BuildMonitorOptions())),
              "MonitorOptions[MonitorFrameRate=0, FrameRateThreshold=2Hz, MonitoringInterval=250ms, "
              "ConditionCountForNotificationThreshold=7]");
}

TEST(ExpressMonitorRecordsTest, FrameRateThresholdIsRoundedIntoRange) {
    // Halves round up and negatives become 0. 18446744073709551616 is 2^64, one past the largest
    // uint64_t, and a double holds it exactly; converting it or infinity without a range check
    // would be undefined behaviour. NaN compares false with any number, so a plain "less than 0"
    // test would not catch it.
    const std::pair<double, uint64_t> cases[] = {
        {2.5, 3},
        {2.4, 2},
        {-1.0, 0},
        {-0.4, 0},
        {0.5, 1},
        {1e30, std::numeric_limits<uint64_t>::max()},
        {18446744073709551616.0, std::numeric_limits<uint64_t>::max()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<uint64_t>::max()},
    };
    for (const auto& c : cases) {
        api::express::MonitorOptionsBuilder builder;
        const auto options = std::dynamic_pointer_cast<const api::express::MonitorOptions>(
            builder.WithFrameRateThreshold(c.first).BuildMonitorOptions());
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->FrameRateThreshold, c.second) << c.first;
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
