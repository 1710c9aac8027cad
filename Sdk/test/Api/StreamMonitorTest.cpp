/*
 * The tests feed reports to the stream-ended and setup-failure handlers, partly through a monitor
 * that picks the handler by metric, and check which callback ran and when. The callbacks append a
 * line to one shared log, so a test compares names, numbers and order in a single step. Retries
 * that must wait go to a dispatcher driven by hand, whose pending delays can be read and whose
 * clock moves only when a test advances it. The random share of the back-off is fixed for each
 * handler, which makes the delays exact. A handler has to stay alive as long as its retry should,
 * since destroying it cancels the pending one.
 */
#include "Api/Express/StreamEndedHandler.h"
#include "Api/Express/StreamMonitor.h"
#include "Api/Express/StreamSetupFailureHandler.h"

#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Random/IRandomFloatGenerator.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "SdkTest/ManualDispatcherWithDelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

using namespace std::chrono_literals;
using tavrin::common::RequestStatus;
using tavrin::kovra::StreamEndedReason;

// Draws a fixed number, so the back-off delay is that share of its bound.
class FixedDraw final : public random::IRandomFloatGenerator {
public:
    explicit FixedDraw(float value) : value_(value) {}
    float GenerateRandomNumber() override { return value_; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }

private:
    const float value_;
};

// The 60000 ms maximum is the same for both kinds of handler, while the attempt number and initial
// delay come from the handler. With a draw of 0.5, attempt 0 and 1000 ms initially, the delay is
// 0.5 x 1000 = 500 ms.
std::shared_ptr<const network::BackoffDelayCalculator> Calculator(float draw) {
    return std::make_shared<const network::BackoffDelayCalculator>(std::make_shared<FixedDraw>(draw), 60000ms);
}

// Makes callbacks that write to its own log. They capture this, so the object must stay in place
// and outlive the handlers and pending retries that hold them.
struct Calls {
    std::vector<std::string> log;
    std::function<void(const StreamEndedReason&, const std::string&)> Ended(const std::string& name) {
        return [this, name](const StreamEndedReason& reason, const std::string& description) {
            // The reason is logged as its number, so an entry reads "ended:0:why", and a reason
            // without an enumerator can be logged too.
            log.push_back(name + ":" + std::to_string(static_cast<int>(reason)) + ":" + description);
        };
    }
    std::function<void(const RequestStatus&)> Status(const std::string& name) {
        return [this, name](const RequestStatus& status) {
            log.push_back(name + ":" + std::to_string(static_cast<int>(status)));
        };
    }
};

class StreamMonitorTest : public ::testing::Test {
protected:
    // The three callbacks have the same type and are told apart only by position: ended, retry,
    // other. Swapping two would still compile, and the names in the log are what would show it.
    std::shared_ptr<api::express::StreamEndedHandler> EndedHandler(uint64_t attempt, float draw = 0.5f,
                                                                   std::chrono::milliseconds initial = 1000ms) {
        return std::make_shared<api::express::StreamEndedHandler>(attempt, calls_.Ended("ended"), calls_.Ended("retry"),
                                                                  calls_.Ended("other"), initial, dispatcher_,
                                                                  Calculator(draw));
    }
    // The order here is failure, retry, not ready. The initial delay is half that of EndedHandler,
    // so attempt 3 has a bound of 8 x 500 = 4000 ms instead of 8000 ms.
    std::shared_ptr<api::express::StreamSetupFailureHandler> SetupHandler(uint64_t attempt, float draw = 0.5f,
                                                                          std::chrono::milliseconds initial = 500ms) {
        return std::make_shared<api::express::StreamSetupFailureHandler>(
            attempt, calls_.Status("failure"), calls_.Status("retry"), calls_.Status("notready"), initial, dispatcher_,
            Calculator(draw));
    }
    static api::express::IStreamMonitor::MetricValue EndedValue(StreamEndedReason reason) {
        return std::make_pair(reason, std::string("why"));
    }

    // Must stay declared before dispatcher_, whose initializer uses it: members are initialized in
    // the order of their declaration.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::sdk::test::ManualDispatcherWithDelay> dispatcher_ =
        std::make_shared<tavrin::sdk::test::ManualDispatcherWithDelay>(clock_);
    Calls calls_;
};

TEST_F(StreamMonitorTest, ReportsReachTheHandlerOfTheirKindAndOthersAreDropped) {
    const auto ended = EndedHandler(0);
    const auto setup = SetupHandler(0);
    api::express::StreamMonitor monitor({{api::express::StreamMonitorMetric::StreamEnded, ended},
                                         {api::express::StreamMonitorMetric::StreamSetupFailed, setup}});
    monitor.Report(api::express::StreamMonitorMetric::StreamEnded, EndedValue(StreamEndedReason::Ended));
    monitor.Report(api::express::StreamMonitorMetric::StreamSetupFailed, RequestStatus::kFailed);
    EXPECT_EQ(calls_.log, (std::vector<std::string>{"ended:0:why", "failure:500"}));

    const tavrin::test::ExpectedDebugAssertions expected;
    api::express::StreamMonitor empty({});
    // The number 7 has no enumerator and the monitor has no handlers, so the message must fall
    // back to printing the bare number, while the status is still printed by name.
    empty.Report(static_cast<api::express::StreamMonitorMetric>(7), RequestStatus::kTimeout);
    EXPECT_EQ(expected.CountContaining(
                  "Received report for metric [[Unknown tavrin::sdk::api::express::StreamMonitorMetric=7]] with value "
                  "[timeout] but have no handler installed"),
              1u);
    // A value of the other kind is the handler's to refuse.
    monitor.Report(api::express::StreamMonitorMetric::StreamSetupFailed, EndedValue(StreamEndedReason::Capacity));
    // Each handler has now been given the value kind of the other, and the two messages name the
    // expected kind and print the value that came instead.
    monitor.Report(api::express::StreamMonitorMetric::StreamEnded, RequestStatus::kOk);
    EXPECT_EQ(expected.CountContaining("Expected to receive values of type RequestStatus but got "
                                       "[{Reason=[capacity], Description=[why]}]"),
              1u);
    EXPECT_EQ(expected.CountContaining("Expected to receive values of type StreamEndedReason/Description but got [ok]"),
              1u);
    // Still the two entries from the first reports: none of the three refused reports reached a
    // callback.
    EXPECT_EQ(calls_.log.size(), 2u);
}

TEST_F(StreamMonitorTest, EndedReasonsAreSortedIntoTheirCallbacks) {
    const auto handler = EndedHandler(0);
    // Reason 4 is left out because it is Capacity, which waits for a delay instead of calling back
    // at once; the next test covers it.
    const std::pair<int, std::string> cases[] = {{0, "ended"}, {2, "ended"}, {1, "retry"}, {3, "retry"}, {7, "retry"},
                                                 {5, "other"}, {6, "other"}, {8, "other"}, {9, "other"}};
    for (const auto& c : cases) {
        calls_.log.clear();
        handler->Handle(EndedValue(static_cast<StreamEndedReason>(c.first)));
        EXPECT_EQ(calls_.log, (std::vector<std::string>{c.second + ":" + std::to_string(c.first) + ":why"}))
            << "reason " << c.first;
    }
    // None of these reasons may schedule anything, not even those that end in the retry callback.
    EXPECT_TRUE(dispatcher_->PendingDelays().empty());
}

// A capacity shortage retries after a share of min(2^n x initial, maximum); the newest retry replaces an
// older one, and destroying the handler cancels what is pending.
TEST_F(StreamMonitorTest, CapacityRetriesAfterTheBackOffAndOnlyTheNewestStaysPending) {
    // With 1000 ms initially, attempt 3 gives 8 x 1000 = 8000 ms and attempt 6 gives 64000 ms, cut
    // to 60000 ms. From attempt 64 on, 2^n no longer fits in 64 bits, so the limit has to hold
    // without relying on that power.
    const std::pair<uint64_t, std::chrono::milliseconds> bounds[] = {{0, 1000ms},   {3, 8000ms},   {6, 60000ms},
                                                                     {63, 60000ms}, {64, 60000ms}, {1000, 60000ms}};
    // Keeps the handlers alive through the loop; otherwise each retry would be cancelled before
    // its delay is read.
    std::vector<std::shared_ptr<api::express::StreamEndedHandler>> handlers;
    for (const auto& bound : bounds) {
        // A draw just below 1 puts the delay within a millisecond of its bound: 0.999999 x 60000
        // is 59999.94 ms, which passes whether it is rounded or cut to 59999.
        handlers.push_back(EndedHandler(bound.first, 0.999999f));
        handlers.back()->Handle(EndedValue(StreamEndedReason::Capacity));
        const auto upper = dispatcher_->PendingDelays();
        ASSERT_FALSE(upper.empty());
        EXPECT_LE(upper.back(), bound.second) << "attempt " << bound.first;
        EXPECT_GE(upper.back(), bound.second - 1ms) << "attempt " << bound.first;
    }
    handlers.clear();
    EXPECT_TRUE(dispatcher_->PendingDelays().empty());

    const auto handler = EndedHandler(0, 0.5f);
    handler->Handle(EndedValue(StreamEndedReason::Capacity));
    handler->Handle(EndedValue(StreamEndedReason::Capacity));
    // Two reports leave one delay, so the second retry took the place of the first.
    EXPECT_EQ(dispatcher_->PendingDelays(), (std::vector<std::chrono::milliseconds>{500ms}));
    dispatcher_->Advance(499ms);
    EXPECT_TRUE(calls_.log.empty());
    dispatcher_->Advance(1ms);
    EXPECT_EQ(calls_.log, (std::vector<std::string>{"retry:4:why"}));

    // The temporary pointer is the only owner, so the handler dies at the end of this statement,
    // with its retry still waiting.
    EndedHandler(0)->Handle(EndedValue(StreamEndedReason::Capacity));
    EXPECT_TRUE(dispatcher_->PendingDelays().empty()) << "the handler's destruction cancels its retry";
}

TEST_F(StreamMonitorTest, SetupStatusesFollowTheRetryPolicy) {
    // The statuses go to one handler in turn. The field immediate is the log expected without any
    // time passing, and delayed is the number of retries left waiting.
    struct Case {
        uint64_t attempt;
        std::vector<RequestStatus> statuses;
        std::vector<std::string> immediate;
        size_t delayed;
    };
    // Unauthorized is retried at once on attempt 0 but fails on attempt 1. A second timeout in a
    // row fails while the retry of the first stays pending; a capacity or ok status in between
    // breaks the row, so the later timeout waits again.
    const Case cases[] = {
        {0, {RequestStatus::kOk}, {}, 0},
        {0, {RequestStatus::kUnauthorized}, {"retry:401"}, 0},
        {1, {RequestStatus::kUnauthorized}, {"failure:401"}, 0},
        {3, {RequestStatus::kRateLimited}, {}, 1},
        {3, {RequestStatus::kCapacity}, {}, 1},
        {0, {RequestStatus::kNotReady}, {"notready:599"}, 0},
        {0, {RequestStatus::kTimeout, RequestStatus::kTimeout}, {"failure:504"}, 1},
        {0, {RequestStatus::kTimeout, RequestStatus::kCapacity, RequestStatus::kTimeout}, {}, 1},
        {0, {RequestStatus::kTimeout, RequestStatus::kOk, RequestStatus::kTimeout}, {}, 1},
        {0,
         {RequestStatus::kFailed, RequestStatus::kConflict, RequestStatus::kGone, RequestStatus::kNoStreamPlaying,
          static_cast<RequestStatus>(777)},
         {"failure:500", "failure:409", "failure:410", "failure:299", "failure:777"},
         0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        calls_.log.clear();
        // A new handler for each case starts without an earlier timeout, and the end of the
        // iteration destroys it, so the count of pending delays belongs to this case alone.
        const auto handler = SetupHandler(c.attempt);
        for (const auto status : c.statuses) {
            handler->Handle(status);
        }
        EXPECT_EQ(calls_.log, c.immediate) << "case " << i;
        EXPECT_EQ(dispatcher_->PendingDelays().size(), c.delayed) << "case " << i;
    }
}

TEST_F(StreamMonitorTest, SetupRetriesWaitForTheirShareOfTheBound) {
    // Attempt 3 from 500 ms: the bound is 4000 ms; a draw of a quarter waits 1000 ms.
    const auto handler = SetupHandler(3, 0.25f);
    handler->Handle(RequestStatus::kCapacity);
    EXPECT_EQ(dispatcher_->PendingDelays(), (std::vector<std::chrono::milliseconds>{1000ms}));
    dispatcher_->Advance(999ms);
    EXPECT_TRUE(calls_.log.empty());
    dispatcher_->Advance(1ms);
    EXPECT_EQ(calls_.log, (std::vector<std::string>{"retry:503"}));
}

// A retry that runs reports again and so replaces itself: the replaced handle is released outside the
// handler's lock, so this neither deadlocks nor loses the new retry.
TEST_F(StreamMonitorTest, ARetryThatReportsAgainReplacesItselfWithoutDeadlock) {
    // Declared ahead of its construction because the retry callback refers to it. The callback
    // reads it only when it runs, after the assignment.
    std::shared_ptr<api::express::StreamSetupFailureHandler> handler;
    int runs = 0;
    handler = std::make_shared<api::express::StreamSetupFailureHandler>(
        0, calls_.Status("failure"),
        [&](const RequestStatus& status) {
            // Runs one and two report again and the third does not, so the chain ends at three.
            if (++runs < 3) {
                handler->Handle(status);
            }
        },
        calls_.Status("notready"), 100ms, dispatcher_, Calculator(0.5f));
    handler->Handle(RequestStatus::kRateLimited);
    // Each wait is half of 100 ms, so the runs fall at 50, 100 and 150 ms. This single advance
    // must also run the retries scheduled while it is under way.
    dispatcher_->Advance(1000ms);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(dispatcher_->PendingDelays().empty());
    // Destroys the handler while runs, which its callback refers to, still exists; runs was
    // declared later and would otherwise go first.
    handler.reset();
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
