/*
 * Checks that the track decorator hands calls to the wrapped track unchanged, logs an entry and an
 * exit record around each, and stays out of sight when printed. The fixture wraps a mock in one
 * decorator, and a table of calls drives the forwarding test. Separate tests cover a wrapped track
 * that throws and a stack of decorators that must print and unwrap as the innermost track.
 */
#include "Api/Kovra/LoggingMediaStreamTrack.h"

#include "LoggingDecoratorFixture.h"
#include "SdkTest/MockMediaStreamTrack.h"

#include "Sdk/Api/TransparentDecoratorHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using tavrin::kovra::MediaStreamTrack;
using tavrin::sdk::api::TransparentDecoratorHelper;
using tavrin::sdk::api::kovra::LoggingMediaStreamTrack;
using tavrin::sdk::test::MockMediaStreamTrack;
using tavrin::sdk::test::PointerText;
using tavrin::sdk::test::RecordedLog;
using tavrin::sdk::test::RecordText;
using ::testing::Invoke;
using ::testing::Return;

// A limit handle that is recognised by its address.
class Limit : public tavrin::common::Disposable {};

class LoggingMediaStreamTrackTest : public tavrin::sdk::test::LoggingDecoratorFixture {
public:
    // Public access is needed because the table's lambdas reach these members through a fixture
    // reference from inside the derived test class, where protected members would not compile.
    // inner_ must stay declared before decorator_, whose initialiser reads it.
    std::shared_ptr<MockMediaStreamTrack> inner_ = std::make_shared<MockMediaStreamTrack>();
    std::shared_ptr<LoggingMediaStreamTrack> decorator_ = std::make_shared<LoggingMediaStreamTrack>(inner_, logger_);
};

TEST_F(LoggingMediaStreamTrackTest, ForwardsEachCallBetweenAnEntryAndAnExitRecordInTheOperationsScope) {
    // A row holds a label, a step that sets the expectation and makes the call, the scope, the
    // entry text and the exit text.
    const std::vector<tavrin::sdk::test::ForwardedCall<LoggingMediaStreamTrackTest>> cases = {
        {"SetEnabledFalse",
         [](LoggingMediaStreamTrackTest& test) {
             EXPECT_CALL(*test.inner_, SetEnabled(false)).WillOnce(Invoke([&test](bool) { test.RecordInnerScope(); }));
             test.decorator_->SetEnabled(false);
         },
         "MediaStreamTrack::SetEnabled", "+ enabled=[false]", "="},
        {"SetEnabledTrue",
         [](LoggingMediaStreamTrackTest& test) {
             EXPECT_CALL(*test.inner_, SetEnabled(true)).WillOnce(Invoke([&test](bool) { test.RecordInnerScope(); }));
             test.decorator_->SetEnabled(true);
         },
         "MediaStreamTrack::SetEnabled", "+ enabled=[true]", "="},
        {"IsEnabled",
         [](LoggingMediaStreamTrackTest& test) {
             EXPECT_CALL(*test.inner_, IsEnabled()).WillOnce(Invoke([&test] {
                 test.RecordInnerScope();
                 return true;
             }));
             EXPECT_TRUE(test.decorator_->IsEnabled());
         },
         "MediaStreamTrack::IsEnabled", "+", "= > [true]"},
        {"LimitBandwidth",
         [](LoggingMediaStreamTrackTest& test) {
             auto limit = std::make_unique<Limit>();
             const auto* limitAddress = limit.get();
             // The local limit can be captured by reference because the forwarded call happens
             // before this lambda returns. Ownership moves out of limit to the caller, so the
             // address had to be taken beforehand.
             EXPECT_CALL(*test.inner_, LimitBandwidth(500000u)).WillOnce(Invoke([&test, &limit](uint64_t) {
                 test.RecordInnerScope();
                 return std::move(limit);
             }));
             // The very handle of the inner track comes back.
             EXPECT_EQ(test.decorator_->LimitBandwidth(500000).get(), limitAddress);
         },
         "MediaStreamTrack::LimitBandwidth", "+ bandwidthLimitInBps=[500000]", "="},
        {"LimitBandwidthAboveThirtyTwoBits",
         [](LoggingMediaStreamTrackTest& test) {
             // This is the largest uint64_t. Cut to 32 bits on the way it would become 4294967295
             // and miss both the matcher and the expected entry text.
             EXPECT_CALL(*test.inner_, LimitBandwidth(18446744073709551615u)).WillOnce(Invoke([&test](uint64_t) {
                 test.RecordInnerScope();
                 return nullptr;
             }));
             EXPECT_EQ(test.decorator_->LimitBandwidth(18446744073709551615u), nullptr);
         },
         "MediaStreamTrack::LimitBandwidth", "+ bandwidthLimitInBps=[18446744073709551615]", "="},
    };
    ExpectEachCallForwarded(cases, *inner_);
}

TEST_F(LoggingMediaStreamTrackTest, AnExceptionLeavesOnlyTheEntryRecord) {
    // The throw leaves the decorator before it can write its exit record, so the log keeps one "+"
    // and no "=". The exception must still reach the caller with its type intact.
    EXPECT_CALL(*inner_, SetEnabled(true)).WillOnce(Invoke([](bool) { throw std::runtime_error("failed"); }));
    EXPECT_THROW(decorator_->SetEnabled(true), std::runtime_error);
    ExpectRecords({{"MediaStreamTrack::SetEnabled", "+ enabled=[true]"}});
}

TEST_F(LoggingMediaStreamTrackTest, PrintsAsTheInnermostTrackBeneathAnyNumberOfLayers) {
    // With decorator_ below them, these two make three layers over inner_, so peeling off a single
    // layer would not yield the expected pointer.
    const std::shared_ptr<MediaStreamTrack> twice = std::make_shared<LoggingMediaStreamTrack>(decorator_, logger_);
    const std::shared_ptr<MediaStreamTrack> thrice = std::make_shared<LoggingMediaStreamTrack>(twice, logger_);
    const std::string expected = "MediaStreamTrack[Pointer=" + PointerText(inner_.get()) + "]";

    EXPECT_EQ(RecordText(thrice), expected);
    // The static type here is the interface, so the cast is resolved at run time and throws
    // std::bad_cast if the decorator is not printable.
    EXPECT_EQ(RecordText(dynamic_cast<const tavrin::system::IPrintable&>(*thrice)), expected);
    EXPECT_EQ(RecordText(std::shared_ptr<MediaStreamTrack>(inner_)), expected);
    EXPECT_EQ(RecordText(std::shared_ptr<MediaStreamTrack>()),
              "MediaStreamTrack[Pointer=" + PointerText(nullptr) + "]");
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(thrice), inner_);
    // Printing and unwrapping must not go through the logged methods, or records would appear
    // here.
    EXPECT_TRUE(log_.Records().empty());
}

}  // namespace
