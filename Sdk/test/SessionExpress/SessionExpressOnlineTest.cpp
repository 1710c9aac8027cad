/*
 * Drives one Express object over a mocked session and checks when its calls are held back, when
 * they run and when they are dropped. CreateExpress has to come before the calls; the fixture then
 * reports the session online or offline. Calls made too early wait as jobs, which
 * GetPendingJobCount makes visible. Results are polled with WaitUntil, or read at once where the
 * call itself must already have delivered them.
 */
#include "SessionExpressFixture.h"

#include "Sdk/Express/KovraExpressFactory.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"

#include <atomic>
#include <thread>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::test::WaitUntil;
using ::testing::_;
using ::testing::Invoke;

using SessionExpressOnlineTest = SessionExpressFixture;

TEST_F(SessionExpressOnlineTest, HoldsOneContextStartForItsLifeAndLogsConstructionAndDestructionAlike) {
    const tavrin::test::CapturingLogSink log;
    const uint64_t before = context_->GetStartCount();
    CreateExpress();
    EXPECT_EQ(context_->GetStartCount(), before + 2) << "one start each for the service and the Express object";
    EXPECT_EQ(express_->GetKovra(), kovra_);
    const auto sessionIds = std::make_shared<ExpressFakeObservable<std::string>>();
    EXPECT_CALL(*kovra_, GetObservableSessionId()).WillOnce(::testing::Return(sessionIds));
    EXPECT_EQ(express_->GetObservableSessionId(), sessionIds) << "the session's own observable";

    std::ostringstream address;
    // The address is read while the object still lives, because the destruction message is checked
    // against it too. The reset below has to destroy the object at once: the weak pointer is
    // checked without waiting, so a reference left elsewhere fails the test.
    address << static_cast<const void*>(express_.get());
    std::weak_ptr<api::express::KovraExpress> weak = express_;
    express_.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(log.Contains("KovraExpress [" + address.str() + "] is being constructed"));
    EXPECT_TRUE(log.Contains("KovraExpress [" + address.str() + "] has been destroyed"));
    EXPECT_EQ(context_->GetStartCount(), before + 1) << "the service still holds its own";
}

// Statuses as the session reports them, and what a property subscriber and a waiting call see.
TEST_F(SessionExpressOnlineTest, WaitForOnlineCallsBackOnceAtTheFirstOnlineAndThePropertySeesEveryStatus) {
    CreateExpress();
    // Guarded by seenMutex, as changes may be delivered on another thread.
    std::vector<bool> seen;
    std::mutex seenMutex;
    const auto property = express_->GetObservableIsOnlineStatus();
    const auto subscription = property->Subscribe([&](const tavrin::common::ObservableChange<bool>& change) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(change.value);
    });
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    express_->WaitForOnline([&first] { ++first; });
    express_->WaitForOnline([&second] { ++second; });
    EXPECT_EQ(express_->GetPendingJobCount(), 2u);

    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return first == 1 && second == 1; }));
    EXPECT_EQ(express_->GetPendingJobCount(), 0u);
    // A second trip online must not call the waiters again, while the property reports both
    // further changes. That gives true, false, true for the three steps.
    GoOffline();
    GoOnline();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    // Reading the property directly throws, even after three changes have been delivered through
    // it, so a status has to be taken from a subscription.
    EXPECT_THROW(property->GetValue(), system::TavrinException);
}

TEST_F(SessionExpressOnlineTest, WaitForOnlineWhileOnlineRunsOnTheCallingThreadBeforeReturning) {
    CreateExpress();
    GoOnline();
    // A default thread id stands for no thread, so the comparison also fails if the callback has
    // not run by the time the call returns.
    std::thread::id ranOn;
    express_->WaitForOnline([&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(express_->GetPendingJobCount(), 0u);
}

TEST_F(SessionExpressOnlineTest, APublishInsideTheWaitForOnlineReplayCompletesWithoutBlocking) {
    CreateExpress();
    GoOnline();
    const auto stream = NewUserMedia();
    auto builder = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    const auto options = builder->WithUserMedia(stream).WithStreamToken("supplied").BuildPublishOptions();
    std::atomic<int> published{0};
    const auto express = express_;
    // The publish is made inside the callback, on a thread of its own. If Publish waited for
    // something that the replay holds, the join below would never return. That join also keeps the
    // locals captured by reference alive for the thread.
    std::thread caller([&] {
        express->WaitForOnline([&] {
            express->Publish(options, tavrin::express::KovraExpress::PublishCallback(
                                          [&published](const RequestStatus& status,
                                                       const std::shared_ptr<tavrin::express::ExpressPublisher>&) {
                                              published = static_cast<int>(status);
                                          }));
        });
    });
    caller.join();
    EXPECT_TRUE(WaitUntil([&] { return published == 200; }));
}

TEST_F(SessionExpressOnlineTest, EmptyCallbacksAreRefusedAtTheCall) {
    CreateExpress();
    const auto publishOptions =
        tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder()->BuildPublishOptions();
    const auto subscribeOptions =
        tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder()->BuildSubscribeOptions();
    EXPECT_THROW(express_->WaitForOnline(nullptr), system::TavrinException);
    EXPECT_THROW(express_->GetUserMedia({}, nullptr), system::TavrinException);
    // The empty callbacks are spelled with their types because Publish is overloaded on them, and
    // the type chooses the overload.
    EXPECT_THROW(express_->Publish(publishOptions, tavrin::express::KovraExpress::PublishCallback()),
                 system::TavrinException);
    EXPECT_THROW(express_->Publish(publishOptions, tavrin::express::KovraExpress::PublishWithPreviewCallback()),
                 system::TavrinException);
    EXPECT_THROW(express_->PublishRemote(nullptr, nullptr), system::TavrinException);
    EXPECT_THROW(express_->Subscribe(subscribeOptions, nullptr), system::TavrinException);
    EXPECT_EQ(express_->GetPendingJobCount(), 0u) << "no job is made for a refused call";
}

TEST_F(SessionExpressOnlineTest, DestroyingTheObjectWithCallsPendingCallsNothing) {
    CreateExpress();
    std::atomic<int> called{0};
    express_->WaitForOnline([&called] { ++called; });
    express_->GetUserMedia(
        {}, [&called](const RequestStatus&, const std::shared_ptr<tavrin::kovra::UserMediaStream>&) { ++called; });
    const auto subscribeOptions = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder()
                                      ->WithStreamToken("supplied")
                                      .BuildSubscribeOptions();
    express_->Subscribe(subscribeOptions,
                        [&called](const RequestStatus&, const std::shared_ptr<tavrin::express::ExpressSubscriber>&,
                                  const std::shared_ptr<tavrin::kovra::Renderer>&) { ++called; });
    // One job for each of the three calls above, all still waiting for the session to come online.
    EXPECT_EQ(express_->GetPendingJobCount(), 3u);
    express_.reset();
    // The session goes online after the object is gone. Waiting until the service sees it gives a
    // job that had wrongly survived a chance to run; checking the counter at once could pass too
    // early.
    ReportOnline();
    ASSERT_TRUE(WaitUntil([&] { return ServiceIsOnline(); }));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(script_->Requests("subscribe").empty());
}

// User media: the session is asked once the session id exists, and its answer reaches the callback.
TEST_F(SessionExpressOnlineTest, GetUserMediaWaitsForTheSessionIdAndPassesTheSessionsAnswer) {
    // One answer from the session: its status and whether a stream comes with it. The caller's
    // callback must receive the same pair.
    struct Row {
        const char* name;
        RequestStatus status;
        bool stream;
    };
    const Row rows[] = {{"granted", RequestStatus::kOk, true},
                        {"not initialised", RequestStatus::kNotInitialized, false},
                        {"failed", RequestStatus::kFailed, false}};
    CreateExpress();
    // The mock keeps the callbacks instead of answering, so the test decides when and how often
    // the session answers.
    std::vector<tavrin::kovra::Kovra::UserMediaCallback> pending;
    ON_CALL(*kovra_, GetUserMedia(_, _))
        .WillByDefault(Invoke(
            [&pending](const tavrin::kovra::UserMediaOptions&,
                       const tavrin::kovra::Kovra::UserMediaCallback& callback) { pending.push_back(callback); }));
    std::vector<std::pair<RequestStatus, bool>> answers;
    const auto record = [&answers](const RequestStatus& status,
                                   const std::shared_ptr<tavrin::kovra::UserMediaStream>& stream) {
        answers.emplace_back(status, stream != nullptr);
    };
    express_->GetUserMedia({}, record);
    EXPECT_TRUE(pending.empty()) << "no request before the session id";
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return pending.size() == 1; }));
    pending[0](kovra_, RequestStatus::kOk, std::make_shared<::testing::NiceMock<MockUserMediaStream>>());
    pending[0](kovra_, RequestStatus::kOk, std::make_shared<::testing::NiceMock<MockUserMediaStream>>());
    ASSERT_EQ(answers.size(), 1u) << "a repeated answer is dropped";
    EXPECT_EQ(answers[0], std::make_pair(RequestStatus::kOk, true));

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answers.clear();
        pending.clear();
        express_->GetUserMedia({}, record);
        // The request must have reached the mock before GetUserMedia returned, so there is no
        // polling here. The size is asserted first because pending[0] on an empty vector is
        // undefined.
        ASSERT_EQ(pending.size(), 1u) << "asked during the call once online";
        pending[0](kovra_, row.status,
                   row.stream ? std::make_shared<::testing::NiceMock<MockUserMediaStream>>() : nullptr);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], std::make_pair(row.status, row.stream));
        // A failed answer ends the job just as a granted one does.
        EXPECT_EQ(express_->GetPendingJobCount(), 0u);
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
