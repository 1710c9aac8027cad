/*
 * Checks what reaches the core builders when the facade's option builders are called. Each facade
 * builder wraps a strict gmock core builder: a test first announces the converted value the core
 * must receive, then calls the facade setter with its own types, and an unannounced core call
 * fails the test. Two paths run the other way: the error callback is captured on the core side and
 * invoked there, and core build results come back inside facade options. A table covers refused
 * arguments by exception and log record, and renderer options are finally tested without any
 * builder.
 */
#include "Sdk/Facade/TavrinInvalidArgumentException.h"
#include "Sdk/Facade/TavrinRendererOptions.h"

#include "Facade/TavrinKovraExpressOptionsBuilderWrapper.h"
#include "Facade/TavrinKovraExpressOptionsWrapper.h"
#include "Facade/TavrinMonitorOptionsBuilderWrapper.h"
#include "Facade/TavrinMonitorOptionsWrapper.h"
#include "Facade/TavrinPublishOptionsWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishRemoteOptionsWrapper.h"
#include "Facade/TavrinSubscribeOptionsBuilderWrapper.h"
#include "Facade/TavrinSubscribeOptionsWrapper.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using std::chrono::milliseconds;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Return;
using ::testing::ReturnRef;
using ::testing::SaveArg;

// The setters return a reference, for which gmock has no built-in default, so an expectation on
// one of them needs ReturnRef or an action that returns the builder. Arguments arrive in core
// form, such as std::string and std::chrono types, so the matchers see values after the facade's
// conversion.
class MockKovraExpressOptionsBuilder : public express::KovraExpressOptionsBuilder {
public:
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithBackendUri, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithKovraUri, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithAuthenticationData, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, AddAuthenticationHeader, (const std::string&, const std::string&),
                (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithAuthenticationToken, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithAuthenticationRouteOverride, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithStreamRouteOverride, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithKovraInitializationOptions,
                (const tavrin::kovra::KovraInitializeOptions&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithUnrecoverableErrorCallback, (const UnrecoverableErrorCallback&),
                (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithMinimumConsoleLogLevel, (const std::string&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithAdminApiRequestTimeout, (const std::chrono::seconds&), (override));
    MOCK_METHOD(KovraExpressOptionsBuilder&, WithKovraConnectionTimeout, (const std::chrono::seconds&), (override));
    MOCK_METHOD(std::shared_ptr<const express::KovraExpressOptions>, BuildKovraExpressOptions, (), (override));
};

// The interval is in milliseconds here while the facade setter takes a double in seconds, so an
// expectation on this mock also checks the change of unit.
class MockMonitorOptionsBuilder : public express::MonitorOptionsBuilder {
public:
    MOCK_METHOD(MonitorOptionsBuilder&, WithMonitorFrameRate, (bool), (override));
    MOCK_METHOD(MonitorOptionsBuilder&, WithFrameRateThreshold, (double), (override));
    MOCK_METHOD(MonitorOptionsBuilder&, WithMonitoringInterval, (const milliseconds&), (override));
    MOCK_METHOD(MonitorOptionsBuilder&, WithConditionCountForNotificationThreshold, (uint64_t), (override));
    MOCK_METHOD(std::shared_ptr<const express::MonitorOptions>, BuildMonitorOptions, (), (override));
};

// Lists are plain vectors of std::string with no notion of an absent list or element, so the
// facade has to settle both before calling.
class MockPublishRemoteOptionsBuilder : public express::PublishRemoteOptionsBuilder {
public:
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithCapabilities, (const std::vector<std::string>&), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithStreamUri, (const std::string&), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithConnectOptions, (const std::vector<std::string>&), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithTags, (const std::vector<std::string>&), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithPrerollSkipDuration, (const milliseconds&), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithMaximumFrameRateConstraint, (double), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithExactFrameRateConstraint, (double), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithStreamToken, (const std::string&), (override));
    MOCK_METHOD(PublishRemoteOptionsBuilder&, WithDetachedPublisher, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::PublishRemoteOptions>, BuildPublishRemoteOptions, (), (override));
};

class MockSubscribeOptionsBuilder : public express::SubscribeOptionsBuilder {
public:
    MOCK_METHOD(SubscribeOptionsBuilder&, WithStreamId, (const std::string&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithCapabilities, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithRendererOptions, (const tavrin::kovra::RendererOptions&), (override));
    // This overload takes a pointer by const reference and shares its name with the argumentless
    // one below. Expectations pick between them by argument count, and the pointer has to be typed
    // as const void* to match.
    MOCK_METHOD(SubscribeOptionsBuilder&, WithRenderer, (const void* const&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithAudioOnlyRenderer, (), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithRenderer, (), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithMonitor,
                (const SetupFailedCallback&, const StreamEndedCallback&,
                 const std::shared_ptr<const express::MonitorOptions>&),
                (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithConnectOptions, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithTags, (const std::vector<std::string>&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithStreamToken, (const std::string&), (override));
    MOCK_METHOD(SubscribeOptionsBuilder&, WithSkipRetryOnUnauthorized, (), (override));
    MOCK_METHOD(std::shared_ptr<const express::SubscribeOptions>, BuildSubscribeOptions, (), (override));
};

// The core's options are opaque here; any object of the type will do.
class BuilderTestKovraExpressOptions : public express::KovraExpressOptions {};

// GoogleTest builds a new fixture for each test, so expectations never carry over from one test to
// the next. The core mocks are declared before the wrappers because members are initialised in
// declaration order and each wrapper's initialiser reads its core pointer. StrictMock turns a call
// without an expectation into a failure, which is how the tests prove that a null or refused
// argument stays out of the core.
struct BuilderFixture : ::testing::Test {
    std::shared_ptr<MockKovraExpressOptionsBuilder> kovraExpressCore =
        std::make_shared<::testing::StrictMock<MockKovraExpressOptionsBuilder>>();
    std::shared_ptr<MockMonitorOptionsBuilder> monitorCore =
        std::make_shared<::testing::StrictMock<MockMonitorOptionsBuilder>>();
    std::shared_ptr<MockPublishRemoteOptionsBuilder> publishRemoteCore =
        std::make_shared<::testing::StrictMock<MockPublishRemoteOptionsBuilder>>();
    std::shared_ptr<MockSubscribeOptionsBuilder> subscribeCore =
        std::make_shared<::testing::StrictMock<MockSubscribeOptionsBuilder>>();
    std::shared_ptr<TavrinKovraExpressOptionsBuilderWrapper> kovraExpress =
        std::make_shared<TavrinKovraExpressOptionsBuilderWrapper>(kovraExpressCore);
    std::shared_ptr<TavrinMonitorOptionsBuilderWrapper> monitor =
        std::make_shared<TavrinMonitorOptionsBuilderWrapper>(monitorCore);
    std::shared_ptr<TavrinPublishRemoteOptionsBuilderWrapper> publishRemote =
        std::make_shared<TavrinPublishRemoteOptionsBuilderWrapper>(publishRemoteCore);
    std::shared_ptr<TavrinSubscribeOptionsBuilderWrapper> subscribe =
        std::make_shared<TavrinSubscribeOptionsBuilderWrapper>(subscribeCore);
};

// Every text setter: absent is "null", bytes that are not UTF-8 "not UTF8 convertible", and the setter
// returns the very builder it was called on.
TEST_F(BuilderFixture, TextSettersConvertAndReturnTheBuilder) {
    // One row per setter, so a new text setter is covered by adding a row. The builders have three
    // different wrapper types, so identity is compared as raw addresses through const void*.
    struct TextSetter {
        const char* name;
        std::function<const void*(const TavrinString&)> call;  // the builder the setter returned
        std::function<void(const std::string&)> expect;        // the core text it must receive
        const void* builder;
    };
    // Short names for the mocks, captured by reference in the table's lambdas and also returned by
    // ReturnRef, so the chained core call gets the same mock back.
    auto& k = *kovraExpressCore;
    auto& r = *publishRemoteCore;
    auto& s = *subscribeCore;
    const std::vector<TextSetter> setters = {
        {"withBackendUri", [&](const TavrinString& t) { return kovraExpress->withBackendUri(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithBackendUri(e)).WillOnce(ReturnRef(k)); }, kovraExpress.get()},
        {"withKovraUri", [&](const TavrinString& t) { return kovraExpress->withKovraUri(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithKovraUri(e)).WillOnce(ReturnRef(k)); }, kovraExpress.get()},
        {"withAuthenticationData", [&](const TavrinString& t) { return kovraExpress->withAuthenticationData(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithAuthenticationData(e)).WillOnce(ReturnRef(k)); },
         kovraExpress.get()},
        {"withAuthenticationToken",
         [&](const TavrinString& t) { return kovraExpress->withAuthenticationToken(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithAuthenticationToken(e)).WillOnce(ReturnRef(k)); },
         kovraExpress.get()},
        {"withAuthenticationRouteOverride",
         [&](const TavrinString& t) { return kovraExpress->withAuthenticationRouteOverride(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithAuthenticationRouteOverride(e)).WillOnce(ReturnRef(k)); },
         kovraExpress.get()},
        {"withStreamRouteOverride",
         [&](const TavrinString& t) { return kovraExpress->withStreamRouteOverride(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithStreamRouteOverride(e)).WillOnce(ReturnRef(k)); },
         kovraExpress.get()},
        {"withMinimumConsoleLogLevel",
         [&](const TavrinString& t) { return kovraExpress->withMinimumConsoleLogLevel(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(k, WithMinimumConsoleLogLevel(e)).WillOnce(ReturnRef(k)); },
         kovraExpress.get()},
        {"remote withStreamUri", [&](const TavrinString& t) { return publishRemote->withStreamUri(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(r, WithStreamUri(e)).WillOnce(ReturnRef(r)); }, publishRemote.get()},
        {"remote withStreamToken", [&](const TavrinString& t) { return publishRemote->withStreamToken(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(r, WithStreamToken(e)).WillOnce(ReturnRef(r)); }, publishRemote.get()},
        {"subscribe withStreamId", [&](const TavrinString& t) { return subscribe->withStreamId(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(s, WithStreamId(e)).WillOnce(ReturnRef(s)); }, subscribe.get()},
        {"subscribe withStreamToken", [&](const TavrinString& t) { return subscribe->withStreamToken(t).get(); },
         [&](const std::string& e) { EXPECT_CALL(s, WithStreamToken(e)).WillOnce(ReturnRef(s)); }, subscribe.get()},
    };
    // Pairs what the facade is given with what the core must see; the core text also labels the
    // trace of a failing pair.
    struct Text {
        TavrinString given;
        std::string core;
    };
    // An absent text and an empty one stay distinct: the first becomes the word "null", the second
    // stays "". The bytes fe and ff cannot occur anywhere in UTF-8, so the last text is sure to
    // fail conversion.
    const std::vector<Text> texts = {{std::nullopt, "null"},
                                     {std::string(""), ""},
                                     {std::string("https://example.com/kovra"), "https://example.com/kovra"},
                                     {std::string("\xfe\xff"), "not UTF8 convertible"}};
    // Runs each of the 11 setters with each of the 4 texts, 44 calls in all.
    for (const TextSetter& setter : setters) {
        for (const Text& text : texts) {
            SCOPED_TRACE(std::string(setter.name) + " <- " + text.core);
            // The expectation has to exist before the call. Verifying and clearing the mocks at
            // the end of each pass reports a missed call while the trace still names the setter
            // and text; left to the mocks' destruction, the failure would appear without that
            // context.
            setter.expect(text.core);
            EXPECT_EQ(setter.call(text.given), setter.builder);
            ::testing::Mock::VerifyAndClearExpectations(kovraExpressCore.get());
            ::testing::Mock::VerifyAndClearExpectations(publishRemoteCore.get());
            ::testing::Mock::VerifyAndClearExpectations(subscribeCore.get());
        }
    }
}

// Lists keep their order and their duplicates: b, a, b arrives as three elements, neither sorted
// nor reduced to two. An absent list becomes an empty one, unlike an absent text, which becomes
// the word "null".
TEST_F(BuilderFixture, ListsKeepOrderAndAbsentListsAreEmpty) {
    const TavrinStringArray tags = std::vector<TavrinString>{std::string("b"), std::string("a"), std::string("b")};
    EXPECT_CALL(*publishRemoteCore, WithTags(ElementsAre("b", "a", "b"))).WillOnce(ReturnRef(*publishRemoteCore));
    EXPECT_CALL(*publishRemoteCore, WithCapabilities(IsEmpty())).WillOnce(ReturnRef(*publishRemoteCore));
    // The element is ordinary text that merely contains the letters "null"; it has to pass through
    // untouched.
    EXPECT_CALL(*publishRemoteCore, WithConnectOptions(ElementsAre("null-free")))
        .WillOnce(ReturnRef(*publishRemoteCore));
    publishRemote->withTags(tags)->withCapabilities(std::nullopt);
    publishRemote->withConnectOptions(std::vector<TavrinString>{std::string("null-free")});
    EXPECT_CALL(*subscribeCore, WithCapabilities(ElementsAre("hd"))).WillOnce(ReturnRef(*subscribeCore));
    EXPECT_CALL(*subscribeCore, WithTags(IsEmpty())).WillOnce(ReturnRef(*subscribeCore));
    EXPECT_CALL(*subscribeCore, WithConnectOptions(IsEmpty())).WillOnce(ReturnRef(*subscribeCore));
    subscribe->withCapabilities(std::vector<TavrinString>{std::string("hd")})->withTags(std::nullopt);
    // A list that is present but empty gives the core the same empty vector as an absent list.
    subscribe->withConnectOptions(std::vector<TavrinString>{});
}

// Both setters that take a duration in seconds must follow the same conversion, so each case goes
// through the publish and the monitor builder.
TEST_F(BuilderFixture, SecondsBecomeWholeMillisecondsTowardZero) {
    struct Case {
        double seconds;
        int64_t milliseconds;
    };
    // 1.9999 s is 1999.9 ms and must give 1999, where rounding would give 2000; 0.0004 s is 0.4 ms
    // and gives 0. NaN gives 0, and values beyond the int64_t range stop at its limits. A plain
    // cast of NaN or 1e300 to an integer would be undefined behaviour in C++, so these cases guard
    // the explicit handling.
    const std::vector<Case> cases = {{1.9999, 1999},
                                     {-0.5, -500},
                                     {0.0004, 0},
                                     {std::nan(""), 0},
                                     {1e300, std::numeric_limits<int64_t>::max()},
                                     {-1e300, std::numeric_limits<int64_t>::min()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The matcher compares whole durations, so being off by a single millisecond fails. The
        // expectations are renewed for each case and verified at the end of the pass.
        EXPECT_CALL(*publishRemoteCore, WithPrerollSkipDuration(milliseconds(c.milliseconds)))
            .WillOnce(ReturnRef(*publishRemoteCore));
        EXPECT_CALL(*monitorCore, WithMonitoringInterval(milliseconds(c.milliseconds)))
            .WillOnce(ReturnRef(*monitorCore));
        publishRemote->withPrerollSkipDuration(c.seconds);
        monitor->withMonitoringInterval(c.seconds);
        ::testing::Mock::VerifyAndClearExpectations(publishRemoteCore.get());
        ::testing::Mock::VerifyAndClearExpectations(monitorCore.get());
    }
}

// These setters have nothing to convert, so the core must get exactly the value given. The doubles
// can be matched with exact equality because no arithmetic happens on the way.
TEST_F(BuilderFixture, ScalarsAndArgumentlessSettersPassUnchanged) {
    EXPECT_CALL(*monitorCore, WithMonitorFrameRate(false)).WillOnce(ReturnRef(*monitorCore));
    EXPECT_CALL(*monitorCore, WithFrameRateThreshold(2.5)).WillOnce(ReturnRef(*monitorCore));
    // The largest 64-bit count would come out changed if the value passed through a narrower type
    // or through a double.
    EXPECT_CALL(*monitorCore, WithConditionCountForNotificationThreshold(UINT64_MAX)).WillOnce(ReturnRef(*monitorCore));
    // The end of the chain must be the same shared builder that began it, which fails if a setter
    // in between hands back a new wrapper.
    EXPECT_EQ(
        monitor->withMonitorFrameRate(false)->withFrameRateThreshold(2.5)->withConditionCountForNotificationThreshold(
            UINT64_MAX),
        monitor);
    EXPECT_CALL(*publishRemoteCore, WithMaximumFrameRateConstraint(29.97)).WillOnce(ReturnRef(*publishRemoteCore));
    EXPECT_CALL(*publishRemoteCore, WithExactFrameRateConstraint(15.0)).WillOnce(ReturnRef(*publishRemoteCore));
    EXPECT_CALL(*publishRemoteCore, WithDetachedPublisher()).WillOnce(ReturnRef(*publishRemoteCore));
    publishRemote->withMaximumFrameRateConstraint(29.97)->withExactFrameRateConstraint(15.0)->withDetachedPublisher();
    int layer = 0;
    // Both expectations sit on the pointer overload and are told apart by value. gmock tries the
    // newest first, so the call with &layer fails to match the null expectation and falls through
    // to this one.
    EXPECT_CALL(*subscribeCore, WithRenderer(static_cast<const void*>(&layer))).WillOnce(ReturnRef(*subscribeCore));
    EXPECT_CALL(*subscribeCore, WithRenderer(static_cast<const void*>(nullptr))).WillOnce(ReturnRef(*subscribeCore));
    EXPECT_CALL(*subscribeCore, WithRenderer()).WillOnce(ReturnRef(*subscribeCore));
    EXPECT_CALL(*subscribeCore, WithAudioOnlyRenderer()).WillOnce(ReturnRef(*subscribeCore));
    EXPECT_CALL(*subscribeCore, WithSkipRetryOnUnauthorized()).WillOnce(ReturnRef(*subscribeCore));
    // A null renderer is passed on to the core as a null pointer, while null renderer options are
    // dropped. It is also a different request from withRenderer() without arguments, which must
    // reach the other overload.
    subscribe->withRenderer(&layer)->withRenderer(nullptr)->withRenderer()->withAudioOnlyRenderer();
    subscribe->withSkipRetryOnUnauthorized();
}

TEST_F(BuilderFixture, RendererOptionsAreConvertedAndAbsentOnesChangeNothing) {
    // Only two fields are set, one enum and one flag, and both must survive the conversion to the
    // core's struct.
    auto options = std::make_shared<TavrinRendererOptions>();
    options->setAspectRatioMode(TavrinAspectRatioMode::Letterbox);
    options->setUseNullAudioDevice(true);
    tavrin::kovra::RendererOptions received;
    // SaveArg copies the struct during the call, so it can be examined after the reference
    // parameter has gone. ReturnRef comes last in DoAll because the final action supplies the
    // return value.
    EXPECT_CALL(*subscribeCore, WithRendererOptions(_))
        .WillOnce(::testing::DoAll(SaveArg<0>(&received), ReturnRef(*subscribeCore)));
    // The single WillOnce is still unused here. If null options did reach the core, they would use
    // it up and the real call that follows would fail as one too many.
    EXPECT_EQ(subscribe->withRendererOptions(nullptr), subscribe);
    subscribe->withRendererOptions(options);
    EXPECT_EQ(received.aspectRatioMode, tavrin::kovra::AspectRatioMode::Letterbox);
    EXPECT_TRUE(received.useNullAudioDevice);
    // An out-of-range value reaches the core not at all.
    options->setAspectRatioMode(static_cast<TavrinAspectRatioMode>(3));
    // The setter accepted the value 3; the exception comes only when the options are converted.
    // The one expected core call has already been spent, so a further call would fail the test as
    // well.
    EXPECT_THROW(subscribe->withRendererOptions(options), system::TavrinException);
}

// An absent header value becomes an empty string, not the word "null" that the plain text setters
// send. An absent name is refused, which the ArgumentChecks table covers.
TEST_F(BuilderFixture, AuthenticationHeaderNeedsAName) {
    EXPECT_CALL(*kovraExpressCore, AddAuthenticationHeader("X-Name", "")).WillOnce(ReturnRef(*kovraExpressCore));
    EXPECT_CALL(*kovraExpressCore, AddAuthenticationHeader("X-Name", "v")).WillOnce(ReturnRef(*kovraExpressCore));
    kovraExpress->addAuthenticationHeader(std::string("X-Name"), std::nullopt)
        ->addAuthenticationHeader(std::string("X-Name"), std::string("v"));
}

TEST_F(BuilderFixture, InitializationOptionsNeedPatternAndReplacement) {
    // Null options return the builder without a core call. No expectation has been set at this
    // point, so the strict mock would report one.
    EXPECT_EQ(kovraExpress->withKovraInitializationOptions(nullptr), kovraExpress);

    auto options = std::make_shared<TavrinKovraInitializeOptions>();
    options->setEnableProcessTerminationSignalHandling(false);
    // The mapping begins with a pattern and no replacement, so the first conversion sees it half
    // filled.
    auto mapping = std::make_shared<TavrinStreamingSourceMapping>();
    mapping->setPatternToReplace(std::string("^rtmp://"));
    options->setStreamingSourceMapping(mapping);
    std::vector<tavrin::kovra::KovraInitializeOptions> received;
    // Each call's struct is copied into a vector so that both conversions can be compared
    // afterwards. The lambda needs its explicit reference return type; without it the return type
    // would be deduced as a builder by value.
    EXPECT_CALL(*kovraExpressCore, WithKovraInitializationOptions(_))
        .Times(2)
        .WillRepeatedly(
            [&](const tavrin::kovra::KovraInitializeOptions& given) -> express::KovraExpressOptionsBuilder& {
                received.push_back(given);
                return *kovraExpressCore;
            });
    kovraExpress->withKovraInitializationOptions(options);
    // The mapping is changed after it was handed to the options, and the second conversion sees
    // the change. The options therefore share the mapping object and are read anew on each builder
    // call, while the struct already received stays as it was.
    mapping->setReplacement(std::string("https://example.com/"));
    kovraExpress->withKovraInitializationOptions(options);
    // ASSERT ends the test here on a wrong count, before the elements are indexed.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_FALSE(received[0].EnableProcessTerminationSignalHandling);
    // ConfigureLogging was never set in this test, nor was the connection timeout checked below,
    // so true and 0 seconds are what untouched options yield.
    EXPECT_TRUE(received[0].ConfigureLogging);
    // The pattern was set, yet it arrives empty: a mapping without its replacement is dropped as a
    // whole, so the core never gets a pattern that has nothing to put in its place.
    EXPECT_EQ(received[0].StreamingSourceMapping.PatternToReplace, "");
    EXPECT_EQ(received[0].StreamingSourceMapping.Replacement, "");
    EXPECT_EQ(received[0].ConnectionTimeout, std::chrono::seconds(0));
    EXPECT_EQ(received[1].StreamingSourceMapping.PatternToReplace, "^rtmp://");
    EXPECT_EQ(received[1].StreamingSourceMapping.Replacement, "https://example.com/");
}

// Tests the reverse direction. The facade wraps the caller's callback in a core callback, which is
// saved here and then invoked with core types, as the core would do on an error.
TEST_F(BuilderFixture, UnrecoverableErrorCallbackConvertsOrSkips) {
    express::KovraExpressOptionsBuilder::UnrecoverableErrorCallback core;
    EXPECT_CALL(*kovraExpressCore, WithUnrecoverableErrorCallback(_))
        .WillOnce(::testing::DoAll(SaveArg<0>(&core), ReturnRef(*kovraExpressCore)));
    std::vector<std::pair<TavrinRequestStatus, TavrinString>> calls;
    kovraExpress->withUnrecoverableErrorCallback([&calls](TavrinRequestStatus status, const TavrinString& description) {
        calls.emplace_back(status, description);
    });
    // Stops the test before an empty callback could be invoked.
    ASSERT_TRUE(core);
    core(common::RequestStatus::kUnauthorized, "token expired");
    // The byte ff is not valid UTF-8. The error is still delivered, but with an absent
    // description, so a bad text does not hide the status from the caller.
    core(common::RequestStatus::kFailed, "\xff");
    {
        const test::CapturingLogSink log;
        // Status 201 has no facade counterpart, so the caller's callback is skipped and a log
        // record is left instead. The exception must not escape, since it would unwind into the
        // core code that reported the error.
        EXPECT_NO_THROW(core(static_cast<common::RequestStatus>(201), "unknown"));
        EXPECT_TRUE(
            log.Contains("TavrinKovraExpressOptionsBuilderWrapper::withUnrecoverableErrorCallback: Skipping a "
                         "callback that cannot be converted"));
    }
    // Three errors were raised and two delivered; the one with the unknown status is missing.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(TavrinRequestStatus::Unauthorized, TavrinString("token expired")));
    EXPECT_EQ(calls[1], std::make_pair(TavrinRequestStatus::Failed, TavrinString()));
}

TEST_F(BuilderFixture, EveryBuildMakesANewOptionsObjectAroundTheCoreOptions) {
    const auto first = std::make_shared<BuilderTestKovraExpressOptions>();
    const auto second = std::make_shared<BuilderTestKovraExpressOptions>();
    // The chained WillOnce actions are used in order, so the first build gets first and the second
    // gets second.
    EXPECT_CALL(*kovraExpressCore, BuildKovraExpressOptions()).WillOnce(Return(first)).WillOnce(Return(second));
    const auto built = kovraExpress->buildKovraExpressOptions();
    const auto rebuilt = kovraExpress->buildKovraExpressOptions();
    // Both results are still held at this point, so two different addresses mean two different
    // objects and not one reused allocation.
    EXPECT_NE(built, rebuilt);
    // The cast recovers the wrapper type, whose accessor exposes the core options. The ASSERT
    // keeps the next line from dereferencing null if the build returned another type.
    ASSERT_NE(std::dynamic_pointer_cast<TavrinKovraExpressOptionsWrapper>(built), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<TavrinKovraExpressOptionsWrapper>(built)->kovraExpressOptions(), first);
    EXPECT_EQ(std::dynamic_pointer_cast<TavrinKovraExpressOptionsWrapper>(rebuilt)->kovraExpressOptions(), second);
    // A core build that gives nothing fails the options' check.
    EXPECT_CALL(*monitorCore, BuildMonitorOptions()).WillOnce(Return(nullptr));
    EXPECT_THROW(monitor->buildMonitorOptions(), system::TavrinException);
}

// The argument checks of the builders and options, in one table: what is refused, how it is
// logged and what is thrown; a refused call reaches the core not at all (strict mocks).
TEST_F(BuilderFixture, ArgumentChecks) {
    // Covers two kinds of refusal. A method's argument check logs its full text and throws
    // TavrinInvalidArgumentException; a constructor given a null core object throws
    // TavrinException and logs on another channel.
    struct Check {
        const char* name;
        std::function<void()> call;
        const char* logged;  // the record's text; empty for an initialiser check
        int level;
        const char* reason;  // the refusal's reason, or the initialiser check's message
    };
    // Held as int so that it can be compared with the level stored in a captured record.
    const int error = static_cast<int>(logging::LogLevel::Error);
    const std::vector<Check> checks = {
        {"header without a name", [&] { kovraExpress->addAuthenticationHeader(std::nullopt, std::string("v")); },
         "TavrinKovraExpressOptionsBuilderWrapper::addAuthenticationHeader: headerName is null", error,
         "headerName is null"},
        {"empty error callback", [&] { kovraExpress->withUnrecoverableErrorCallback(nullptr); },
         "TavrinKovraExpressOptionsBuilderWrapper::withUnrecoverableErrorCallback: callback is null", error,
         "callback is null"},
        {"session Express builder", [] { TavrinKovraExpressOptionsBuilderWrapper{nullptr}; }, "", error,
         "kovraExpressOptionsBuilder cannot be null"},
        {"session Express options", [] { TavrinKovraExpressOptionsWrapper{nullptr}; }, "", error,
         "kovraExpressOptions cannot be null"},
        {"monitor builder", [] { TavrinMonitorOptionsBuilderWrapper{nullptr}; }, "", error,
         "monitorOptionsBuilder cannot be null"},
        {"monitor options", [] { TavrinMonitorOptionsWrapper{nullptr}; }, "", error, "monitorOptions cannot be null"},
        {"publish options", [] { TavrinPublishOptionsWrapper{nullptr}; }, "", error, "publishOptions cannot be null"},
        {"publish remote builder", [] { TavrinPublishRemoteOptionsBuilderWrapper{nullptr}; }, "", error,
         "publishRemoteOptionsBuilder cannot be null"},
        {"publish remote options", [] { TavrinPublishRemoteOptionsWrapper{nullptr}; }, "", error,
         "publishRemoteOptions cannot be null"},
        {"subscribe builder", [] { TavrinSubscribeOptionsBuilderWrapper{nullptr}; }, "", error,
         "subscribeOptionsBuilder cannot be null"},
        {"subscribe options", [] { TavrinSubscribeOptionsWrapper{nullptr}; }, "", error,
         "subscribeOptions cannot be null"},
    };
    for (const Check& check : checks) {
        SCOPED_TRACE(check.name);
        // A new sink for each row, so the count at the end takes in only this row's records.
        const test::CapturingLogSink log;
        // An empty logged text marks a constructor row and decides both which exception is
        // expected and which log channel is searched.
        const bool initialiser = std::string(check.logged).empty();
        try {
            check.call();
            // Reached only if the call returned normally. ADD_FAILURE does not throw, so the log
            // checks below still run and add their findings.
            ADD_FAILURE() << "nothing was refused";
        } catch (const TavrinInvalidArgumentException& exception) {
            // Landing in this handler for a constructor row means the wrong kind of exception was
            // thrown; the other handler makes the opposite check.
            EXPECT_FALSE(initialiser);
            EXPECT_EQ(exception.name(), "NSInvalidArgumentException");
            EXPECT_EQ(exception.reason(), check.reason);
        } catch (const system::TavrinException& exception) {
            EXPECT_TRUE(initialiser);
            const std::string text = exception.what();
            // The message carries more than the reason, so only its tail is compared. For
            // "monitorOptions cannot be null", which has 29 characters, a message of 100
            // characters is cut at position 71.
            EXPECT_EQ(text.substr(text.size() - std::string(check.reason).size()), check.reason);
            // A find result of 0 means the message begins with the path of a facade source file.
            // The text is printed on failure because the comparison alone would show only a
            // position.
            EXPECT_EQ(text.find("Sdk/src/Facade/Tavrin"), 0u) << text;
        }
        int records = 0;
        for (const auto& line : log.Lines()) {
            // Records on other channels are ignored, so unrelated logging does not disturb the
            // count.
            if (line.channel == (initialiser ? "Assert" : "ApiObjC")) {
                ++records;
                EXPECT_EQ(line.level, check.level);
                // Constructor rows have no record text to compare, so only the level of their
                // record is checked.
                if (!initialiser) {
                    EXPECT_EQ(line.message, check.logged);
                }
            }
        }
        // Exactly one record: 0 would mean a silent refusal, 2 that the same refusal was logged
        // twice.
        EXPECT_EQ(records, 1);
    }
}

TEST(TavrinRendererOptionsTest, DefaultsAndConversions) {
    TavrinRendererOptions options;
    // The conversion gives a separate struct, so native does not follow later setters and has to
    // be fetched again after each change.
    tavrin::kovra::RendererOptions native = options.nativeRendererOptions();
    EXPECT_EQ(native.aspectRatioMode, tavrin::kovra::AspectRatioMode::Automatic);
    EXPECT_TRUE(native.autoMirroringEnabled);
    EXPECT_FALSE(native.useNullVideoDevice);
    EXPECT_FALSE(native.useNullAudioDevice);
    EXPECT_EQ(native.audioEchoCancelationMode, tavrin::kovra::AudioEchoCancelationMode::Automatic);
    EXPECT_EQ(native.preferredVideoRenderDeviceType, tavrin::kovra::VideoRenderDeviceType::Automatic);
    EXPECT_EQ(native.hardwareAcceleratedDecodingMode, tavrin::kovra::HardwareAcceleratedDecodingMode::Automatic);
    EXPECT_TRUE(native.timeShiftOptions.viewportSizeBasedRenditionSelectionEnabled);
    EXPECT_TRUE(native.timeShiftOptions.lowerBandwidthWhileSeekingEnabled);
    EXPECT_EQ(native.timeShiftOptions.chunkRetrievalTimeout, milliseconds(0));

    // Changes the options object that the renderer options already hold, and the next conversion
    // must pick that up. The seconds are cut toward zero as in the builders: 1.9999 gives 1999 ms.
    options.timeShiftOptions()->setChunkRetrievalTimeout(1.9999);
    options.setPreferredVideoRenderDeviceType(TavrinVideoRenderDeviceType::OpenGLES);
    options.setHardwareAcceleratedDecodingMode(TavrinHardwareAcceleratedDecodingMode::Off);
    options.setAutoMirroringEnabled(false);
    options.setUseNullVideoDevice(true);
    native = options.nativeRendererOptions();
    EXPECT_EQ(native.timeShiftOptions.chunkRetrievalTimeout, milliseconds(1999));
    EXPECT_EQ(native.preferredVideoRenderDeviceType, tavrin::kovra::VideoRenderDeviceType::OpenGLES);
    EXPECT_EQ(native.hardwareAcceleratedDecodingMode, tavrin::kovra::HardwareAcceleratedDecodingMode::Off);
    EXPECT_FALSE(native.autoMirroringEnabled);
    EXPECT_TRUE(native.useNullVideoDevice);

    // Without time shift options both flags come out false, although the default object gives true
    // for each. Null therefore does not mean the defaults.
    options.setTimeShiftOptions(nullptr);
    native = options.nativeRendererOptions();
    EXPECT_FALSE(native.timeShiftOptions.viewportSizeBasedRenditionSelectionEnabled);
    EXPECT_FALSE(native.timeShiftOptions.lowerBandwidthWhileSeekingEnabled);

    // The values lie outside their enums on both sides, 3 and 2 above and -1 below. The setters
    // take them without complaint, and it is nativeRendererOptions that throws.
    for (const std::function<void(TavrinRendererOptions&)>& outOfRange :
         std::vector<std::function<void(TavrinRendererOptions&)>>{
             [](TavrinRendererOptions& o) { o.setAspectRatioMode(static_cast<TavrinAspectRatioMode>(3)); },
             [](TavrinRendererOptions& o) {
                 o.setPreferredVideoRenderDeviceType(static_cast<TavrinVideoRenderDeviceType>(2));
             },
             [](TavrinRendererOptions& o) {
                 o.setHardwareAcceleratedDecodingMode(static_cast<TavrinHardwareAcceleratedDecodingMode>(-1));
             }}) {
        // Starts from fresh defaults in each pass, so the one bad value is the only possible cause
        // of the exception.
        TavrinRendererOptions bad;
        outOfRange(bad);
        EXPECT_THROW(bad.nativeRendererOptions(), system::TavrinException);
    }
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
