/*
 * Checks the poller behind the estimated-size observable against a fake protocol, manual timers
 * and a settable clock. Subscribing leads to a request, and each answer arms the timer for the
 * next one, with a delay that depends on room size and failures in a row. Timers and clock are
 * moved separately: the timers decide when a request goes out, the clock how long ago the last
 * valid answer was. Results can arrive on another thread, so the test collects them under a mutex
 * and waits for them.
 */
#include "../../Chat/FakeProtocol.h"

#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/SdkContextProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Observable/Subscriber.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <boost/none.hpp>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

using tavrin::common::RequestStatus;

// Answers every participant-info request at once, with the counts or the status word the test sets.
class ParticipantInfoProtocol : public test::FakeProtocol {
public:
    void GetRoomParticipantInfo(const std::string&,
                                const api::protocol::GetRoomParticipantInfoCallback& callback) override {
        ++requests;
        api::protocol::GetRoomParticipantInfoResponseData data;
        if (failing) {
            callback(api::protocol::RequestStatus::Failed, "failed", data);
            return;
        }
        data.ParticipantCounts = {{tavrin::room::MemberRole::Audience, 20}, {tavrin::room::MemberRole::Presenter, 2}};
        callback(api::protocol::RequestStatus::Ok, "ok", data);
    }

    // Atomic because requests may run on another thread while the test reads the count and
    // switches the failures on.
    std::atomic<int> requests{0};
    std::atomic<bool> failing{false};
};

class RoomParticipantInfoTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The factory was built from parts of the context, so it goes first. Waiting for the count
        // of live contexts to reach zero catches a leftover reference and keeps one test's context
        // out of the next.
        factory_.reset();
        context_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }));
    }

    // Advances the poll clock once the next poll is armed (each poll makes a time-out and a delay timer).
    void NextPoll(size_t polls, std::chrono::milliseconds delay) {
        // polls counts from 1: after the n-th poll 2n timers have been made, and the last of them
        // is the delay timer whose length is checked.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return timers_->GetCreatedTimerCount() >= 2 * polls; }));
        EXPECT_EQ(timers_->GetCreatedTimers().back().first, std::chrono::microseconds(delay));
        // A timer is started just after it is made; the clock moves once it surely is.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        timers_->AdvanceBy(delay);
    }

    std::shared_ptr<api::SdkContext> context_ =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const std::shared_ptr<ParticipantInfoProtocol> protocol_ = std::make_shared<ParticipantInfoProtocol>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    // Declared last because its initializer uses the members above it.
    std::shared_ptr<RoomParticipantInfoObservableFactory> factory_ =
        std::make_shared<RoomParticipantInfoObservableFactory>(
            protocol_, timers_, clock_, context_->GetObservableFactory(), context_->GetDisposableFactory(),
            context_->GetDispatcherFactory(), std::make_shared<logging::Logger>("", boost::none, false));
};

TEST_F(RoomParticipantInfoTest, FailuresBackOffAndPastTheToleranceErrorWithTheLastStatus) {
    std::mutex mutex;
    std::vector<unsigned long> sizes;
    std::vector<RequestStatus> errors;
    const auto observable = factory_->CreateEstimatedSizeObservableCreator("room")();
    auto subscription = observable->Subscribe(observable::Subscriber<unsigned long, RequestStatus>(
        [&](const unsigned long& size) {
            std::lock_guard<std::mutex> lock(mutex);
            sizes.push_back(size);
        },
        [] {},
        [&](const RequestStatus& status) {
            std::lock_guard<std::mutex> lock(mutex);
            errors.push_back(status);
        }));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return sizes.size() == 1;
    }));
    EXPECT_EQ(sizes[0], 20u) << "presenters are not counted";

    // A room of 20 is polled every 2 s; failures double the delay.
    protocol_->failing = true;
    // The expected delay is that of the poll already made. The first one succeeded with size 20,
    // hence 2000; the failures that follow give 4000, then 8000, then 16000.
    NextPoll(1, std::chrono::milliseconds(2000));
    NextPoll(2, std::chrono::milliseconds(4000));
    // Puts the clock at exactly 300 s before the fourth request, its third failure, which is the
    // last moment still tolerated. That the poller goes on shows in its fourth pair of timers, 8
    // in all.
    clock_->Advance(std::chrono::seconds(300));
    NextPoll(3, std::chrono::milliseconds(8000));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return timers_->GetCreatedTimerCount() >= 8; }));
    EXPECT_EQ(protocol_->requests.load(), 4);
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(errors.empty()) << "300 s after the last valid answer is still tolerated";
    }

    // At 301 s the tolerance is exceeded, so the fifth request's failure ends the observable with
    // its status. The pause again gives the delay timer time to start.
    clock_->Advance(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timers_->AdvanceBy(std::chrono::milliseconds(16000));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return errors.size() == 1;
    }));
    EXPECT_EQ(errors[0], RequestStatus::kFailed);
    // 200 s is longer than the greatest poll delay of 120 s, so a poll still armed would fire here
    // and raise the count to 6.
    timers_->AdvanceBy(std::chrono::seconds(200));
    EXPECT_EQ(protocol_->requests.load(), 5) << "a stopped poller asks no more";
    subscription.reset();
}

// The flag needs no lock or wait, because completion has to happen inside Subscribe, before a
// request is made.
TEST_F(RoomParticipantInfoTest, AnEmptyRoomIdCompletesAtOnce) {
    bool completed = false;
    auto subscription = factory_->CreateEstimatedSizeObservableCreator("")()->Subscribe(
        observable::Subscriber<unsigned long, RequestStatus>([](const unsigned long&) {}, [&] { completed = true; }));
    EXPECT_TRUE(completed);
    EXPECT_EQ(protocol_->requests.load(), 0);
}

}  // namespace
}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
