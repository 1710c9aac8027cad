/*
 * Table-driven tests for the helpers that turn a stream's end reason into text and back, that
 * judge from a reason whether the origin has ended for good, and that look up a stream capability
 * by name. A text goes in, a reason comes out and is compared; in the second test the text made
 * from a reason is fed back into the parser. Parsing accepts unknown texts as Custom, while an
 * unknown reason value is a failure. The tests share no state, so their order is free.
 */
#include "Api/Kovra/StreamCapabilitiesHelper.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Api/Kovra/SubscriberStreamEndedReasonHelper.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavrin::kovra::StreamEndedReason;
using tavrin::sdk::api::kovra::KnownStreamCapability;
using tavrin::sdk::api::kovra::StreamCapabilitiesHelper;
using tavrin::sdk::api::kovra::StreamEndedReasonHelper;
using tavrin::sdk::api::kovra::SubscriberStreamEndedReasonHelper;
using tavrin::test::FailureOf;

// Letter case is ignored: "ENDED" and "Maintenance" match like their lower-case forms. Blanks are
// not trimmed, so "ended " with its trailing blank falls through to Custom.
TEST(StreamEndedReasonHelperTest, ParsesTextsByWordPrefixAndSuffixInOrder) {
    // The near misses fix the exact rules. "by" is Custom although "bye" is Ended, and "failed" or
    // "timeout" alone is Custom although "ice-failed" and "connection-timeout" are Failed.
    // "kovra-stop" has to match as a whole, as "kovra-stopped" gives Custom.
    const std::vector<std::pair<std::string, StreamEndedReason>> cases = {
        {"", StreamEndedReason::Ended},
        {"ENDED", StreamEndedReason::Ended},
        {"Orphan", StreamEndedReason::Ended},
        {"Time-Expired", StreamEndedReason::Ended},
        {"killed in portal", StreamEndedReason::Ended},
        {"Bye", StreamEndedReason::Ended},
        {"bye-bye", StreamEndedReason::Ended},
        {"Stopped by host", StreamEndedReason::Ended},
        {"terminated", StreamEndedReason::Ended},
        {"by", StreamEndedReason::Custom},
        {"-ended", StreamEndedReason::Ended},
        {"publisher-terminated", StreamEndedReason::Ended},
        {"ended ", StreamEndedReason::Custom},
        // The Ended prefixes are tested before the Failed suffixes.
        {"stopped-error", StreamEndedReason::Ended},
        {"connection-timeout", StreamEndedReason::Failed},
        {"ice-failed", StreamEndedReason::Failed},
        {"encoder-failure", StreamEndedReason::Failed},
        {"No Data", StreamEndedReason::Failed},
        {"ERROR", StreamEndedReason::Failed},
        {"failed", StreamEndedReason::Custom},
        {"timeout", StreamEndedReason::Custom},
        {"censored", StreamEndedReason::Censored},
        {"Maintenance", StreamEndedReason::Maintenance},
        {"Quota", StreamEndedReason::Capacity},
        {"capacity", StreamEndedReason::Capacity},
        {"app-background", StreamEndedReason::AppBackground},
        {"overload", StreamEndedReason::Overload},
        {"kovra-stop", StreamEndedReason::KovraStop},
        {"kovra-stopped", StreamEndedReason::Custom},
    };
    // The text is quoted in the message so that an empty one or a trailing blank can be seen.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(StreamEndedReasonHelper::FromStringToStreamEndedReason(text), expected) << "'" << text << "'";
    }
}

TEST(StreamEndedReasonHelperTest, EachReasonHasItsTextAndOriginVerdictAndTheTextParsesBack) {
    struct Case {
        StreamEndedReason reason;
        std::string text;
        bool endedForGood;
        // Kept apart from the reason because the round trip loses information: Failed becomes ""
        // and then parses as Ended.
        StreamEndedReason parsedBack;
    };
    // A reason without a text still has its own verdict: Failed and Custom both give "", yet only
    // Custom counts as ended for good.
    const std::vector<Case> cases = {
        {StreamEndedReason::Ended, "ended", true, StreamEndedReason::Ended},
        // Failed and Custom have no word: the empty text parses as Ended.
        {StreamEndedReason::Failed, "", false, StreamEndedReason::Ended},
        {StreamEndedReason::Censored, "censored", true, StreamEndedReason::Censored},
        {StreamEndedReason::Maintenance, "maintenance", false, StreamEndedReason::Maintenance},
        {StreamEndedReason::Capacity, "capacity", false, StreamEndedReason::Capacity},
        {StreamEndedReason::AppBackground, "app-background", true, StreamEndedReason::AppBackground},
        {StreamEndedReason::Custom, "", true, StreamEndedReason::Ended},
        {StreamEndedReason::Overload, "overload", false, StreamEndedReason::Overload},
        {StreamEndedReason::KovraStop, "kovra-stop", true, StreamEndedReason::KovraStop},
    };
    for (const auto& test : cases) {
        const std::string text = StreamEndedReasonHelper::FromStreamEndedReasonToString(test.reason);
        EXPECT_EQ(text, test.text);
        EXPECT_EQ(SubscriberStreamEndedReasonHelper::HasOriginLikelyEndedForGood(test.reason), test.endedForGood)
            << test.text;
        // Parses the text the helper returned, not the expected one, so this is a true round trip.
        EXPECT_EQ(StreamEndedReasonHelper::FromStringToStreamEndedReason(text), test.parsedBack) << test.text;
    }
}

TEST(StreamEndedReasonHelperTest, AValueOutsideTheEnumerationFailsBothWays) {
    // Nine must stay a number that no enumerator uses; if a new reason takes it, choose another
    // here and in both messages below.
    const auto unknown = static_cast<StreamEndedReason>(9);
    // Only a part of the message is looked for, so words around it may change, but the number in
    // brackets has to remain.
    EXPECT_NE(FailureOf([&] {
                  StreamEndedReasonHelper::FromStreamEndedReasonToString(unknown);
              }).find("Unknown stream ended reason [9]"),
              std::string::npos);
    // The verdict helper must reject the value too instead of falling back to true or false.
    EXPECT_NE(FailureOf([&] {
                  SubscriberStreamEndedReasonHelper::HasOriginLikelyEndedForGood(unknown);
              }).find("Unknown stream ended reason [9]"),
              std::string::npos);
}

TEST(StreamCapabilitiesHelperTest, MatchesWholeCaseSensitiveNamesOnly) {
    EXPECT_FALSE(StreamCapabilitiesHelper::ContainsCapability({}, KnownStreamCapability::RealTime));
    // One wrong letter case, one leading blank and one trailing blank: none is normalised before
    // the comparison.
    EXPECT_FALSE(StreamCapabilitiesHelper::ContainsCapability({"Real-Time", " real-time", "real-time "},
                                                              KnownStreamCapability::RealTime));
    // The match is the second entry, so the search has to go beyond the first.
    EXPECT_TRUE(
        StreamCapabilitiesHelper::ContainsCapability({"streaming", "real-time"}, KnownStreamCapability::RealTime));
    EXPECT_TRUE(StreamCapabilitiesHelper::ContainsCapability({"replay"}, KnownStreamCapability::Replay));
    EXPECT_TRUE(StreamCapabilitiesHelper::ContainsCapability({"drm-hollywood"}, KnownStreamCapability::DrmHollywood));
    // "drm" is a prefix of "drm-hollywood", and a prefix is not enough: a stream with the longer
    // name does not have the shorter capability.
    EXPECT_FALSE(StreamCapabilitiesHelper::ContainsCapability({"drm-hollywood"}, KnownStreamCapability::Drm));
    // Outside the table the name is "Unknown".
    EXPECT_TRUE(StreamCapabilitiesHelper::ContainsCapability({"Unknown"}, static_cast<KnownStreamCapability>(8)));
}

}  // namespace
