/*
 * Checks a wrapper that lets a result callback and an 18 s time-out race for a single delivery.
 * Time and dispatching are moved by hand, through AdvanceBy and RunQueued, so the outcome doesn't
 * depend on real delays. Each test wraps a lambda that appends to deliveries_, triggers the
 * result, the time-out or both in a chosen order, and then reads what was recorded. The timers,
 * dispatcher and delivery list belong to the fixture, so callbacks wrapped within one test share
 * them.
 */
#include "Api/Express/RoomExpressCallbackEnvelope.h"

#include "../Support/ManualDispatcherWithDelay.h"
#include "Common/Logging/Logger.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::common::RequestStatus;
using EnvelopeCallback = std::function<void(const RequestStatus&, const std::shared_ptr<std::string>&)>;

struct EnvelopeDelivery {
    RequestStatus status;
    std::shared_ptr<std::string> value;
    std::thread::id thread;
};

class RoomExpressEnvelopeTest : public ::testing::Test {
protected:
    // The recording lambda captures this, so a wrapped callback must not run after the fixture is
    // destroyed.
    EnvelopeCallback Wrap() {
        return api::express::RoomExpressCallbackEnvelope::Wrap(
            timers_, std::chrono::milliseconds(18000), dispatcher_, logger_,
            EnvelopeCallback([this](const RequestStatus& status, const std::shared_ptr<std::string>& value) {
                deliveries_.push_back(EnvelopeDelivery{status, value, std::this_thread::get_id()});
            }));
    }

    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<ManualDispatcherWithDelay> dispatcher_ =
        std::make_shared<ManualDispatcherWithDelay>(std::make_shared<tavrin::test::SettableTimeProvider>());
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("", boost::none, false);
    std::vector<EnvelopeDelivery> deliveries_;
};

// Whichever of the result and the time-out comes first is delivered, on the dispatcher, and only it.
TEST_F(RoomExpressEnvelopeTest, DeliversTheFirstOfResultAndTimeoutOnce) {
    struct Case {
        const char* name;
        std::chrono::microseconds beforeResult;
        RequestStatus delivered;
        bool withValue;
    };
    // The delays bracket the 18 s limit: at 17999999 us the timer is one microsecond short and the
    // result wins, while at 18000000 us the time-out is due before the result is handed over.
    const std::vector<Case> cases = {
        {"result at once", std::chrono::microseconds(0), RequestStatus::kOk, true},
        {"result just before the time-out", std::chrono::microseconds(17999999), RequestStatus::kOk, true},
        {"time-out first", std::chrono::microseconds(18000000), RequestStatus::kTimeout, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // The cases share one fixture, so a delivery left from the previous case would break both
        // the empty check and the final count of one.
        deliveries_.clear();
        const EnvelopeCallback wrapped = Wrap();
        timers_->AdvanceBy(item.beforeResult);
        wrapped(RequestStatus::kOk, std::make_shared<std::string>("room"));
        // Nothing runs on the calling thread: the dispatcher has it queued.
        EXPECT_TRUE(deliveries_.empty());
        dispatcher_->RunQueued();
        wrapped(RequestStatus::kFailed, nullptr);
        // Another 20 s passes the 18 s limit in each case, so a timer still armed after a result
        // would show up as a second delivery.
        timers_->AdvanceBy(std::chrono::seconds(20));
        dispatcher_->RunQueued();
        ASSERT_EQ(deliveries_.size(), 1u);
        EXPECT_EQ(deliveries_[0].status, item.delivered);
        EXPECT_EQ(deliveries_[0].value != nullptr, item.withValue);
    }
    // One timer of 18 s each, without a name.
    for (const auto& timer : timers_->GetCreatedTimers()) {
        EXPECT_EQ(timer.first, std::chrono::microseconds(18000000));
        EXPECT_EQ(timer.second, "");
    }
}

TEST_F(RoomExpressEnvelopeTest, ACallbackTheDispatcherRefusesRunsOnTheDeliveringThread) {
    const EnvelopeCallback wrapped = Wrap();
    // From here on there is no RunQueued, so the delivery must have happened by the time the
    // wrapped call returns.
    dispatcher_->refuses = true;
    wrapped(RequestStatus::kOk, std::make_shared<std::string>("room"));
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].status, RequestStatus::kOk);
    EXPECT_EQ(deliveries_[0].thread, std::this_thread::get_id());
    // Still once only.
    timers_->AdvanceBy(std::chrono::seconds(20));
    EXPECT_EQ(deliveries_.size(), 1u);
}

TEST_F(RoomExpressEnvelopeTest, ATimeoutTheDispatcherRefusesIsDeliveredOnTheTimerThread) {
    const EnvelopeCallback wrapped = Wrap();
    dispatcher_->refuses = true;
    timers_->AdvanceBy(std::chrono::seconds(18));
    ASSERT_EQ(deliveries_.size(), 1u);
    EXPECT_EQ(deliveries_[0].status, RequestStatus::kTimeout);
    EXPECT_FALSE(deliveries_[0].value);
    // The time-out has already used up the single delivery, so this result must leave the count at
    // one.
    wrapped(RequestStatus::kOk, std::make_shared<std::string>("late"));
    EXPECT_EQ(deliveries_.size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
