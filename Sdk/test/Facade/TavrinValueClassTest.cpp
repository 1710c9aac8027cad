/*
 * Checks how the facade's public value types trade text, durations, statuses and ended infos with
 * their core counterparts. Text goes through TavrinStringHelper in both directions, and the ended
 * infos show the same results: an absent description reaches the core as "null", while core bytes
 * that are not UTF-8 come back as an absent description. Public enumeration values are stored as
 * given and are refused with TavrinException when converted to the core; a bad core value is
 * refused as soon as the public object is built from it. Log checks need their CapturingLogSink
 * constructed before the call they observe.
 */
#include "Sdk/Facade/Kovra/TavrinMediaStreamEndedInfo.h"
#include "Sdk/Facade/Kovra/TavrinPublisherEndedInfo.h"
#include "Sdk/Facade/TavrinDuration.h"
#include "Sdk/Facade/TavrinKovraInitializeOptions.h"
#include "Sdk/Facade/TavrinLogger.h"
#include "Sdk/Facade/TavrinRequestStatusObject.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using std::chrono::milliseconds;

// The result depends on the direction: toUtf8 answers with a fixed placeholder text, fromUtf8 with
// no text.
const std::string kValueClassNotUtf8 = "caf\xc3";  // a lead byte without its continuation

// toUtf8 reports bad input through its result instead of throwing, so the core receives some
// string in each case. An absent string becomes the four letters "null", which the core cannot
// tell from a real text "null".
TEST(TavrinStringHelperTest, PublicTextToCore) {
    struct Case {
        const char* name;
        TavrinString text;
        std::string expected;
    };
    // The explicit lengths 5 and 4 keep the bytes after the NUL in the input; built from the bare
    // literal, the string would end at the NUL and the cut would go untested. The invalid rows are
    // well formed at first sight: c0 af is a two-byte form of 0x2F, ed a0 80 encodes U+D800 and f4
    // 90 80 80 encodes U+110000, one past the last code point.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, "null"},
        {"empty", std::string(), ""},
        {"ascii", std::string("abc"), "abc"},
        {"multi-byte", std::string("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xa5"), "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xa5"},
        {"cut at the first NUL", std::string("ab\0cd", 5), "ab"},
        {"truncated sequence", kValueClassNotUtf8, "not UTF8 convertible"},
        {"stray continuation byte", std::string("a\x80"), "not UTF8 convertible"},
        {"overlong slash", std::string("\xc0\xaf"), "not UTF8 convertible"},
        {"surrogate", std::string("\xed\xa0\x80"), "not UTF8 convertible"},
        {"past U+10FFFF", std::string("\xf4\x90\x80\x80"), "not UTF8 convertible"},
        {"invalid bytes after a NUL are not read", std::string("ok\0\xff", 4), "ok"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TavrinStringHelper::toUtf8(c.text), c.expected) << c.name;
    }
}

// The cut at the first NUL matches toUtf8, but invalid bytes give nullopt here instead of the
// placeholder. An empty string stays a present, empty text, so callers can tell it from a failed
// conversion.
TEST(TavrinStringHelperTest, CoreTextToPublic) {
    EXPECT_EQ(TavrinStringHelper::fromUtf8("abc"), TavrinString("abc"));
    EXPECT_EQ(TavrinStringHelper::fromUtf8(std::string("ab\0cd", 5)), TavrinString("ab"));
    EXPECT_EQ(TavrinStringHelper::fromUtf8(""), TavrinString(""));
    EXPECT_EQ(TavrinStringHelper::fromUtf8(kValueClassNotUtf8), std::nullopt);
}

// The two list conversions drop different things. Towards the core an absent element is skipped
// and an invalid one stays as the placeholder; from the core an invalid element is skipped.
TEST(TavrinStringHelperTest, ListsKeepOrderAndSkipWhatIsNoTextWithAWarning) {
    {
        // The inner block ends this sink's life before the second one is created, so the warning
        // count covers this conversion alone.
        const test::CapturingLogSink log;
        // Of three elements two survive: "a" unchanged and the invalid bytes as placeholder text.
        // Just the nullopt in the middle is warned about, hence the count of 1 below.
        const TavrinStringArray array = std::vector<TavrinString>{std::string("a"), std::nullopt, kValueClassNotUtf8};
        EXPECT_EQ(TavrinStringHelper::fromObjCArray(array), (std::vector<std::string>{"a", "not UTF8 convertible"}));
        int warnings = 0;
        for (const auto& line : log.Lines()) {
            // Filtering on channel and level keeps unrelated captured lines out of the count. The
            // sink holds the level as a number, so the enumeration is cast for the comparison.
            if (line.channel == "ApiObjC" && line.level == static_cast<int>(logging::LogLevel::Warn)) {
                ++warnings;
                EXPECT_EQ(
                    line.message,
                    "convertToStringVector: Ignoring element [<null>], as it does not appear to be a valid NSString");
            }
        }
        EXPECT_EQ(warnings, 1);
    }
    // An absent array gives an empty vector, so the core side needs no separate case for it.
    EXPECT_TRUE(TavrinStringHelper::fromObjCArray(std::nullopt).empty());

    const test::CapturingLogSink log;
    const std::vector<std::string> core = {"x", kValueClassNotUtf8, "y"};
    // "y" after the invalid element shows that the conversion goes on past a skipped one and keeps
    // the order.
    EXPECT_EQ(TavrinStringHelper::fromCppVector(&core), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(log.Contains("fromCppVector: Ignoring element"));
    const std::vector<std::string> none;
    EXPECT_TRUE(TavrinStringHelper::fromCppVector(&none).empty());
}

TEST(TavrinLoggerTest, OneLoggerNamedApiObjC) {
    ASSERT_NE(TavrinLogger::getLogger(), nullptr);
    EXPECT_EQ(TavrinLogger::getLogger()->GetName(), "ApiObjC");
    EXPECT_FALSE(TavrinLogger::getLogger()->GetKey());
    // Comparing the addresses of the returned pointers, not of the logger, shows that both calls
    // refer to one stored object.
    EXPECT_EQ(&TavrinLogger::getLogger(), &TavrinLogger::getLogger());
}

TEST(TavrinDurationTest, SecondsAndMilliseconds) {
    struct Case {
        double seconds;
        int64_t milliseconds;
    };
    // Truncated toward zero on the way back.
    for (const Case& c : std::vector<Case>{{1.5, 1500}, {1.9999, 1999}, {-0.0015, -1}, {0, 0}, {-2.5, -2500}}) {
        // 1.9999 s is 1999.9 ms and gives 1999. -0.0015 s is -1.5 ms and gives -1, where rounding
        // down would give -2.
        EXPECT_EQ(TavrinDuration(c.seconds).getCppMilliseconds(), milliseconds(c.milliseconds)) << c.seconds;
    }
    EXPECT_DOUBLE_EQ(TavrinDuration(milliseconds(1500)).seconds(), 1.5);
    EXPECT_DOUBLE_EQ(TavrinDuration(milliseconds(-1)).seconds(), -0.001);
    EXPECT_DOUBLE_EQ(TavrinDuration().seconds(), 0);
}

TEST(TavrinRequestStatusObjectTest, ConvertsThroughTheStatusConverter) {
    const common::RequestStatus timeout = common::RequestStatus::kTimeout;
    EXPECT_EQ(TavrinRequestStatusObject(&timeout).status(), TavrinRequestStatus::Timeout);
    EXPECT_EQ(TavrinRequestStatusObject(TavrinRequestStatus::NotReady).getCppRequestStatus(),
              common::RequestStatus::kNotReady);

    // Taken unchecked, refused when converted.
    const TavrinRequestStatusObject unknown(static_cast<TavrinRequestStatus>(201));
    EXPECT_EQ(static_cast<int64_t>(unknown.status()), 201);
    EXPECT_THROW(unknown.getCppRequestStatus(), system::TavrinException);
    // A default-constructed object holds a status with no core counterpart, so a status has to be
    // supplied before converting.
    EXPECT_THROW(TavrinRequestStatusObject().getCppRequestStatus(), system::TavrinException);
    const auto badCore = static_cast<common::RequestStatus>(202);
    // The braces matter: with parentheses the statement would declare a reference named badCore
    // instead of constructing an object.
    EXPECT_THROW(TavrinRequestStatusObject{&badCore}, system::TavrinException);
}

TEST(TavrinEndedInfoTest, MediaStreamEndedInfoBothWays) {
    tavrin::kovra::MediaStreamEndedInfo core;
    core.State = tavrin::kovra::StreamEndedState::EndedByStop;
    core.Reason = tavrin::kovra::StreamEndedReason::Censored;
    core.Description = "stopped by moderator";
    const facade::kovra::TavrinMediaStreamEndedInfo info(&core);
    EXPECT_EQ(info.state(), TavrinStreamEndedState::EndedByStop);
    EXPECT_EQ(info.reason(), TavrinStreamEndedReason::Censored);
    EXPECT_EQ(info.reasonDescription(), TavrinString("stopped by moderator"));
    // The full round trip is compared as a whole, so a field lost in either direction shows up
    // here.
    EXPECT_EQ(info.nativeMediaStreamEndedInfo(), core);

    core.Description = kValueClassNotUtf8;
    EXPECT_EQ(facade::kovra::TavrinMediaStreamEndedInfo(&core).reasonDescription(), std::nullopt);

    // An absent description reaches the core as "null".
    facade::kovra::TavrinMediaStreamEndedInfo blank;
    EXPECT_EQ(blank.nativeMediaStreamEndedInfo().Description, "null");
    EXPECT_EQ(blank.nativeMediaStreamEndedInfo().State, tavrin::kovra::StreamEndedState::NotEnded);
    EXPECT_EQ(blank.nativeMediaStreamEndedInfo().Reason, tavrin::kovra::StreamEndedReason::Ended);

    // The setter accepts a value with no core state; the conversion below is what throws.
    blank.setState(static_cast<TavrinStreamEndedState>(3));
    EXPECT_THROW(blank.nativeMediaStreamEndedInfo(), system::TavrinException);
    core.Reason = static_cast<tavrin::kovra::StreamEndedReason>(9);
    // The description still holds invalid bytes, but those merely give an absent text, as shown
    // above, so the exception comes from the reason.
    EXPECT_THROW(facade::kovra::TavrinMediaStreamEndedInfo{&core}, system::TavrinException);
}

TEST(TavrinEndedInfoTest, PublisherEndedInfoBothWays) {
    tavrin::kovra::PublisherEndedInfo core;
    core.hasEnded = true;
    core.reason = tavrin::kovra::StreamEndedReason::KovraStop;
    core.reasonDescription = "bye";
    const facade::kovra::TavrinPublisherEndedInfo info(&core);
    EXPECT_TRUE(info.hasEnded());
    EXPECT_EQ(info.reason(), TavrinStreamEndedReason::KovraStop);
    EXPECT_EQ(info.reasonDescription(), TavrinString("bye"));
    EXPECT_EQ(info.nativePublisherEndedInfo(), core);

    facade::kovra::TavrinPublisherEndedInfo blank;
    EXPECT_FALSE(blank.nativePublisherEndedInfo().hasEnded);
    EXPECT_EQ(blank.nativePublisherEndedInfo().reasonDescription, "null");
    // A negative value has to be refused too, so checking the upper bound alone would not be
    // enough.
    blank.setReason(static_cast<TavrinStreamEndedReason>(-1));
    EXPECT_THROW(blank.nativePublisherEndedInfo(), system::TavrinException);
}

TEST(TavrinKovraInitializeOptionsTest, SignalHandlingOnAndNoMappingByDefault) {
    const TavrinKovraInitializeOptions options;
    EXPECT_TRUE(options.enableProcessTerminationSignalHandling());
    // No mapping is a null pointer, which differs from a mapping object whose two texts are
    // absent, as below.
    EXPECT_EQ(options.streamingSourceMapping(), nullptr);
    const TavrinStreamingSourceMapping mapping;
    EXPECT_EQ(mapping.patternToReplace(), std::nullopt);
    EXPECT_EQ(mapping.replacement(), std::nullopt);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
