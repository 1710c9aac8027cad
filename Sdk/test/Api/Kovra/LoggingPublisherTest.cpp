/*
 * Checks the publisher decorator in two directions: calls going down to the wrapped publisher, and
 * callbacks coming back up to the application. Downward calls are driven by a table that expects
 * an entry and an exit record around each. For callbacks, the test captures the wrappers that the
 * decorator registers on the mock, invokes them by hand, and inspects both the log and the
 * publisher that the application receives. Printing and exceptions have tests of their own.
 */
#include "Api/Kovra/LoggingPublisher.h"

#include "LoggingDecoratorFixture.h"
#include "SdkTest/MockPublisher.h"

#include "Sdk/Api/TransparentDecoratorHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::Publisher;
using tavrin::kovra::PublisherEndedInfo;
using tavrin::sdk::api::TransparentDecoratorHelper;
using tavrin::sdk::api::kovra::LoggingPublisher;
using tavrin::sdk::test::InertObservable;
using tavrin::sdk::test::MockPublisher;
using tavrin::sdk::test::PointerText;
using tavrin::sdk::test::RecordedLog;
using tavrin::sdk::test::RecordText;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// Its contents do not matter, since the test compares the address alone to prove that the handle
// is passed on and not replaced.
class LoggingPublisherLimit : public tavrin::common::Disposable {};

class LoggingPublisherTest : public tavrin::sdk::test::LoggingDecoratorFixture {
public:
    // NiceMock keeps gMock quiet about calls that have no EXPECT_CALL. Printing a publisher reads
    // its stream id and ended state, which some tests set up with ON_CALL alone.
    std::shared_ptr<NiceMock<MockPublisher>> inner_ = std::make_shared<NiceMock<MockPublisher>>();
    std::shared_ptr<LoggingPublisher> decorator_ = std::make_shared<LoggingPublisher>(inner_, logger_);
};

TEST_F(LoggingPublisherTest, ForwardsEachCallBetweenAnEntryAndAnExitRecordInTheOperationsScope) {
    const std::vector<tavrin::sdk::test::ForwardedCall<LoggingPublisherTest>> cases = {
        {"GetStreamId",
         [](LoggingPublisherTest& test) {
             // The scope is noted from within the mock's action, so it is the one in force while
             // the wrapped publisher runs, after the decorator has entered and before it returns.
             EXPECT_CALL(*test.inner_, GetStreamId()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
                 return "stream-1";
             }));
             EXPECT_EQ(test.decorator_->GetStreamId(), "stream-1");
         },
         "Publisher::GetStreamId", "+", "= > [stream-1]"},
        {"HasEnded",
         [](LoggingPublisherTest& test) {
             EXPECT_CALL(*test.inner_, HasEnded()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
                 return true;
             }));
             EXPECT_TRUE(test.decorator_->HasEnded());
         },
         "Publisher::HasEnded", "+", "= > [true]"},
        {"Stop",
         [](LoggingPublisherTest& test) {
             EXPECT_CALL(*test.inner_, Stop("ended")).WillOnce(Invoke([&test](const std::string&) {
                 test.RecordInnerScope();
             }));
             test.decorator_->Stop("ended");
         },
         "Publisher::Stop", "+ reason=[ended]", "="},
        {"SetPublisherEndedCallback",
         [](LoggingPublisherTest& test) {
             // The matcher takes any callback because the decorator registers a wrapper of its
             // own, not the application's function. What can be checked here is that the wrapper
             // is not empty.
             EXPECT_CALL(*test.inner_, SetPublisherEndedCallback(_))
                 .WillOnce(Invoke([&test](const Publisher::PublisherEndedCallback& callback) {
                     test.RecordInnerScope();
                     EXPECT_TRUE(callback);
                 }));
             test.decorator_->SetPublisherEndedCallback(
                 [](const std::shared_ptr<Publisher>&, tavrin::kovra::StreamEndedReason, const std::string&) {});
         },
         "Publisher::SetPublisherEndedCallback", "+ callback=[true]", "="},
        {"SetDataQualityChangedCallbackEmpty",
         [](LoggingPublisherTest& test) {
             // An empty callback has to arrive empty. A wrapper around nothing would look like a
             // real callback to the wrapped publisher, and the flag in the log would no longer
             // match what was registered.
             EXPECT_CALL(*test.inner_, SetDataQualityChangedCallback(_))
                 .WillOnce(Invoke([&test](const Publisher::DataQualityChangedCallback& callback) {
                     test.RecordInnerScope();
                     EXPECT_FALSE(callback);
                 }));
             test.decorator_->SetDataQualityChangedCallback(nullptr);
         },
         "Publisher::SetDataQualityChangedCallback", "+ callback=[false]", "="},
        {"LimitBandwidth",
         [](LoggingPublisherTest& test) {
             auto limit = std::make_unique<LoggingPublisherLimit>();
             const auto* limitAddress = limit.get();
             EXPECT_CALL(*test.inner_, LimitBandwidth(750000u)).WillOnce(Invoke([&test, &limit](uint64_t) {
                 test.RecordInnerScope();
                 return std::move(limit);
             }));
             EXPECT_EQ(test.decorator_->LimitBandwidth(750000).get(), limitAddress);
         },
         "Publisher::LimitBandwidth", "+ bandwidthLimitInBps=[750000]", "="},
        {"GetObservableEndedInfo",
         [](LoggingPublisherTest& test) {
             // The exit record shows true for this non-null observable and not its contents. The
             // comparison below checks that the same object comes back without a wrapper around
             // it.
             const std::shared_ptr<tavrin::common::Observable<PublisherEndedInfo>> observable =
                 std::make_shared<InertObservable<PublisherEndedInfo>>();
             EXPECT_CALL(*test.inner_, GetObservableEndedInfo()).WillOnce(Invoke([&test, observable] {
                 test.RecordInnerScope();
                 return observable;
             }));
             EXPECT_EQ(test.decorator_->GetObservableEndedInfo(), observable);
         },
         "Publisher::GetObservableEndedInfo", "+", "= > [true]"},
    };
    ExpectEachCallForwarded(cases, *inner_);
}

TEST_F(LoggingPublisherTest, AnExceptionLeavesOnlyTheEntryRecord) {
    // Stop fails inside the wrapped publisher, so control never reaches the exit record. The
    // reason passed in is still on record from the entry.
    EXPECT_CALL(*inner_, Stop("x")).WillOnce(Invoke([](const std::string&) { throw std::runtime_error("failed"); }));
    EXPECT_THROW(decorator_->Stop("x"), std::runtime_error);
    ExpectRecords({{"Publisher::Stop", "+ reason=[x]"}});
}

TEST_F(LoggingPublisherTest, PrintsAsTheInnermostPublisherAskingOnlyIt) {
    ON_CALL(*inner_, GetStreamId()).WillByDefault(Return("stream-1"));
    ON_CALL(*inner_, HasEnded()).WillByDefault(Return(false));
    const std::shared_ptr<Publisher> twice = std::make_shared<LoggingPublisher>(decorator_, logger_);
    // The pointer, stream id and ended state must all be those of inner_, although the printed
    // object sits two decorators above it.
    const std::string expected = "Publisher[Pointer=" + PointerText(inner_.get()) + ", StreamId=stream-1, Ended=false]";
    EXPECT_EQ(RecordText(twice), expected);
    EXPECT_EQ(RecordText(static_cast<const tavrin::system::IPrintable&>(*decorator_)), expected);
    // With no publisher to ask, the text stops after the pointer and leaves out StreamId and
    // Ended.
    EXPECT_EQ(RecordText(std::shared_ptr<Publisher>()), "Publisher[Pointer=" + PointerText(nullptr) + "]");
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(twice), inner_);
    EXPECT_TRUE(log_.Records().empty());
}

TEST_F(LoggingPublisherTest, WrappedCallbacksLogEachInvocationAndHandTheApplicationANewDecorator) {
    ON_CALL(*inner_, GetStreamId()).WillByDefault(Return("stream-1"));
    ON_CALL(*inner_, HasEnded()).WillByDefault(Return(true));
    Publisher::PublisherEndedCallback ended;
    Publisher::DataQualityChangedCallback dataQuality;
    // The wrappers are copied into locals so that the test can invoke them later, long after the
    // registering call has returned.
    EXPECT_CALL(*inner_, SetPublisherEndedCallback(_)).WillOnce(Invoke([&](const auto& wrapper) { ended = wrapper; }));
    EXPECT_CALL(*inner_, SetDataQualityChangedCallback(_)).WillOnce(Invoke([&](const auto& wrapper) {
        dataQuality = wrapper;
    }));
    std::vector<std::shared_ptr<Publisher>> received;
    decorator_->SetPublisherEndedCallback([&](const std::shared_ptr<Publisher>& publisher,
                                              tavrin::kovra::StreamEndedReason,
                                              const std::string&) { received.push_back(publisher); });
    decorator_->SetDataQualityChangedCallback(
        [&](const std::shared_ptr<Publisher>& publisher, const tavrin::kovra::DataQualityStatus&,
            const tavrin::kovra::DataQualityReason&) { received.push_back(publisher); });
    // The two registrations above have logged entry and exit records of their own. Clearing them
    // leaves the callback records alone for the comparison below.
    log_.Clear();

    // The decorator may be gone by the time the publisher calls back.
    decorator_.reset();
    ended(inner_, tavrin::kovra::StreamEndedReason::KovraStop, "kovra-stop");
    dataQuality(inner_, tavrin::kovra::DataQualityStatus::AudioOnly, tavrin::kovra::DataQualityReason::NetworkLimited);
    // This covers a null publisher together with a reason value that has no name. The record is
    // expected to show a null pointer and an empty reason, while the description "wire" still
    // comes through.
    ended(nullptr, static_cast<tavrin::kovra::StreamEndedReason>(12), "wire");
    // The status value 9 has no name either, so status=[] is expected beside the named reason
    // None.
    dataQuality(inner_, static_cast<tavrin::kovra::DataQualityStatus>(9), tavrin::kovra::DataQualityReason::None);

    const std::string publisher = "Publisher[Pointer=" + PointerText(inner_.get()) + ", StreamId=stream-1, Ended=true]";
    const std::string endedScope = "Publisher::SetPublisherEndedCallback.PublisherEndedCallback";
    const std::string qualityScope = "Publisher::SetDataQualityChangedCallback.DataQualityChangedCallback";
    // Records are expected in call order, with each invocation closed by its "=" before the next
    // one starts, which gives eight records for four calls.
    ExpectRecords({
        {endedScope, "+ publisher=[" + publisher + "], reason=[kovra-stop], reasonDescription=[kovra-stop]"},
        {endedScope, "="},
        {qualityScope, "+ publisher=[" + publisher + "], status=[AudioOnly], reason=[NetworkLimited]"},
        {qualityScope, "="},
        {endedScope,
         "+ publisher=[Publisher[Pointer=" + PointerText(nullptr) + "]], reason=[], reasonDescription=[wire]"},
        {endedScope, "="},
        {qualityScope, "+ publisher=[" + publisher + "], status=[], reason=[None]"},
        {qualityScope, "="},
    });
    ASSERT_EQ(received.size(), 4u);
    // The application must not be handed the bare publisher, because calls it made on that object
    // from its callback would bypass the log.
    EXPECT_NE(received[0], inner_);
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(received[0]), inner_);
    // Both pointers are still held in the vector, so different addresses prove that each of these
    // invocations made its own decorator.
    EXPECT_NE(received[0], received[1]);
    // A null publisher stays null. A decorator around it would pass the application's null check
    // and have nothing to forward to.
    EXPECT_EQ(received[2], nullptr);
}

}  // namespace
