/*
 * Pins down how status words, request statuses and media statuses are turned into one another.
 * Tables of inputs and expected results drive the conversions, while an ExpectedDebugAssertions
 * object counts the debug assertions raised for words that end as kFailed without being
 * recognised. Values outside the enumerations are made by casts, and the conversions must answer
 * them with a TavrinException that names the value. Media statuses are also streamed to text,
 * since the converter's error message embeds that same text.
 */
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/MediaStatusConverter.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using tavrin::common::RequestStatus;
using tavrin::media::MediaStatus;
using tavrin::sdk::api::MediaStatusConverter;
using tavrin::sdk::api::common::RequestStatusHelper;

// One input word with its expected status. The warns flag separates the two ways to reach kFailed:
// "error" is a known failure word and stays quiet, while "gone" is not recognised and raises one
// debug assertion.
struct WordCase {
    std::string word;
    RequestStatus status;
    bool warns;
};

// Several rows only make sense together. Case is ignored ("oK" is kOk) but spaces are not (" ok"
// fails with a warning). Words can match by their ending, so "xtimeout" is kTimeout, yet
// "not-ready" alone is unknown while "stream-not-ready" is kNotReady and "origin-not-ready" is
// kGone. Likewise "required-argument" needs its "stream-token-" part to become kBadRequest.
TEST(RequestStatusHelperTest, FromStringFollowsItsRulesInOrder) {
    const WordCase cases[] = {
        {"ok", RequestStatus::kOk, false},
        {"OK", RequestStatus::kOk, false},
        {"oK", RequestStatus::kOk, false},
        {" ok", RequestStatus::kFailed, true},
        {"ok ", RequestStatus::kFailed, true},
        {"", RequestStatus::kFailed, true},
        {"no-stream-playing", RequestStatus::kNoStreamPlaying, false},
        {"Unauthorized", RequestStatus::kUnauthorized, false},
        {"capacity", RequestStatus::kCapacity, false},
        {"provisioning-busy", RequestStatus::kCapacity, false},
        {"queue-size-exceeded", RequestStatus::kCapacity, false},
        {"time-exceeded", RequestStatus::kCapacity, false},
        {"timeout", RequestStatus::kTimeout, false},
        {"origin-TIMEOUT", RequestStatus::kTimeout, false},
        {"xtimeout", RequestStatus::kTimeout, false},
        {"conflict", RequestStatus::kConflict, false},
        {"stream-Conflict", RequestStatus::kConflict, false},
        {"upgrade-required", RequestStatus::kUpgradeRequired, false},
        {"rate-limited", RequestStatus::kRateLimited, false},
        {"stream-ended", RequestStatus::kGone, false},
        {"not-found", RequestStatus::kGone, false},
        {"origin-stream-ended", RequestStatus::kGone, false},
        {"origin-ended", RequestStatus::kGone, false},
        {"origin-not-found", RequestStatus::kGone, false},
        {"origin-not-ready", RequestStatus::kGone, false},
        {"invalid-stream-id", RequestStatus::kBadRequest, false},
        {"invalid-origin-stream-id", RequestStatus::kBadRequest, false},
        {"stream-token-required-argument", RequestStatus::kBadRequest, false},
        {"required-argument", RequestStatus::kFailed, true},
        {"failed", RequestStatus::kFailed, false},
        {"unsupported", RequestStatus::kFailed, false},
        {"error", RequestStatus::kFailed, false},
        {"federation-failed", RequestStatus::kFailed, false},
        {"stream-not-ready", RequestStatus::kNotReady, false},
        {"not-ready", RequestStatus::kFailed, true},
        {"bad-request", RequestStatus::kFailed, true},
        {"gone", RequestStatus::kFailed, true},
        {"not-initialized", RequestStatus::kFailed, true},
        {"not-started", RequestStatus::kFailed, true},
        {"already-exists", RequestStatus::kFailed, true},
    };
    for (const auto& testCase : cases) {
        // A fresh counter for each row ties the assertion count to a single word; one shared
        // counter would let a missing warning in one row hide an extra one in another.
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(RequestStatusHelper::FromString(testCase.word), testCase.status) << "[" << testCase.word << "]";
        EXPECT_EQ(expected.Count(), testCase.warns ? 1u : 0u) << "[" << testCase.word << "]";
    }
}

// IsSuccessString is stricter than FromString: "OK" converts to kOk there but is no success here.
// FromFailureString closes the gap between the two, turning such a word into kFailed so that a
// failed request can't carry a success status.
TEST(RequestStatusHelperTest, OnlyTheExactWordOkSucceedsAndAFailureWordNeverReadsAsOk) {
    EXPECT_TRUE(RequestStatusHelper::IsSuccessString("ok"));
    for (const std::string word : {"OK", "Ok", "ok ", " ok", "", "okay"}) {
        EXPECT_FALSE(RequestStatusHelper::IsSuccessString(word)) << word;
    }
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_EQ(RequestStatusHelper::FromFailureString("OK"), RequestStatus::kFailed);
    EXPECT_EQ(RequestStatusHelper::FromFailureString("Ok"), RequestStatus::kFailed);
    EXPECT_EQ(RequestStatusHelper::FromFailureString("capacity"), RequestStatus::kCapacity);
    EXPECT_EQ(RequestStatusHelper::FromFailureString("no-stream-playing"), RequestStatus::kNoStreamPlaying);
    EXPECT_EQ(RequestStatusHelper::FromFailureString("already-exists"), RequestStatus::kFailed);
    // The five conversions above share one counter, and a single assertion is allowed for all of
    // them. "already-exists" is the word among them that also warns in the FromString table.
    EXPECT_EQ(expected.Count(), 1u);
}

// The round trip is deliberately not symmetric. A status such as kGone prints as "gone", but
// FromString doesn't know that word, so readBack holds kFailed there instead of the original
// status.
TEST(RequestStatusHelperTest, ToStringGivesEachTextAndReadsBackWhereTheBackendUsesIt) {
    struct Case {
        RequestStatus status;
        const char* text;
        RequestStatus readBack;
    };
    const Case cases[] = {
        {RequestStatus::kOk, "ok", RequestStatus::kOk},
        {RequestStatus::kNoStreamPlaying, "no-stream-playing", RequestStatus::kNoStreamPlaying},
        {RequestStatus::kBadRequest, "bad-request", RequestStatus::kFailed},
        {RequestStatus::kUnauthorized, "unauthorized", RequestStatus::kUnauthorized},
        {RequestStatus::kConflict, "conflict", RequestStatus::kConflict},
        {RequestStatus::kGone, "gone", RequestStatus::kFailed},
        {RequestStatus::kNotInitialized, "not-initialized", RequestStatus::kFailed},
        {RequestStatus::kNotStarted, "not-started", RequestStatus::kFailed},
        {RequestStatus::kRateLimited, "rate-limited", RequestStatus::kRateLimited},
        {RequestStatus::kUpgradeRequired, "upgrade-required", RequestStatus::kUpgradeRequired},
        {RequestStatus::kFailed, "failed", RequestStatus::kFailed},
        {RequestStatus::kCapacity, "capacity", RequestStatus::kCapacity},
        {RequestStatus::kTimeout, "timeout", RequestStatus::kTimeout},
        {RequestStatus::kNotReady, "not-ready", RequestStatus::kFailed},
    };
    tavrin::test::ExpectedDebugAssertions expected;
    for (const auto& testCase : cases) {
        EXPECT_EQ(RequestStatusHelper::ToString(testCase.status), testCase.text);
        EXPECT_EQ(RequestStatusHelper::FromString(testCase.text), testCase.readBack) << testCase.text;
    }
    // Five texts are not recognised when read back: "bad-request", "gone", "not-initialized",
    // "not-started" and "not-ready". "failed" also reads back as kFailed, but as a known word, so
    // it adds nothing to the count.
    EXPECT_EQ(expected.Count(), 5u);
}

TEST(RequestStatusHelperTest, ToStringOfAnUnknownValueThrows) {
    try {
        RequestStatusHelper::ToString(static_cast<RequestStatus>(404));
        // Reached only if ToString returned, in which case FAIL records the failure and leaves the
        // test.
        FAIL() << "no exception";
    } catch (const tavrin::system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Unknown request status [404]"), std::string::npos)
            << exception.what();
    }
}

// The conversion loses detail: DeviceNotConnected and DeviceNotFound both become kGone, and
// DeviceBusy and SettingTemporarilyUnavailable both become kConflict. The original media status
// can't be recovered from the result.
TEST(MediaStatusTest, ConvertsToRequestStatusesAndPrintsItsNames) {
    struct Case {
        MediaStatus status;
        const char* name;
        RequestStatus converted;
    };
    const Case cases[] = {
        {MediaStatus::OK, "OK", RequestStatus::kOk},
        {MediaStatus::DeviceNotConnected, "DeviceNotConnected", RequestStatus::kGone},
        {MediaStatus::DeviceBusy, "DeviceBusy", RequestStatus::kConflict},
        {MediaStatus::DeviceNotFound, "DeviceNotFound", RequestStatus::kGone},
        {MediaStatus::SettingNotSupported, "SettingNotSupported", RequestStatus::kBadRequest},
        {MediaStatus::SettingTemporarilyUnavailable, "SettingTemporarilyUnavailable", RequestStatus::kConflict},
        {MediaStatus::Aborted, "Aborted", RequestStatus::kFailed},
        {MediaStatus::Timeout, "Timeout", RequestStatus::kTimeout},
        {MediaStatus::Failed, "Failed", RequestStatus::kFailed},
    };
    for (const auto& testCase : cases) {
        std::ostringstream printed;
        printed << testCase.status;
        EXPECT_EQ(printed.str(), testCase.name);
        EXPECT_EQ(MediaStatusConverter::ConvertMediaStatusToRequestStatus(testCase.status), testCase.converted);
    }
}

TEST(MediaStatusTest, AnUnknownValueIsPrintedAsUnknownAndRefusedByTheConverter) {
    for (const int32_t value : {9, -1}) {
        const auto status = static_cast<MediaStatus>(value);
        std::ostringstream printed;
        printed << status;
        // The number is printed as unsigned 32-bit, so 9 stays 9 while -1 wraps round to
        // 4294967295.
        const std::string expected =
            "[Unknown tavrin::media::MediaStatus=" + std::to_string(static_cast<uint32_t>(value)) + "]";
        EXPECT_EQ(printed.str(), expected);
        try {
            MediaStatusConverter::ConvertMediaStatusToRequestStatus(status);
            FAIL() << "no exception";
        } catch (const tavrin::system::TavrinException& exception) {
            // The expected text already has its own brackets, so the message is searched for a
            // doubled pair, such as "[[Unknown tavrin::media::MediaStatus=9]]".
            EXPECT_NE(std::string(exception.what()).find("Unable to convert media status [" + expected + "]"),
                      std::string::npos)
                << exception.what();
        }
    }
}

}  // namespace
