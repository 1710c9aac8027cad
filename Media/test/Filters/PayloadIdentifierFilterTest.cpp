/*
 * Checks a filter that passes a payload only if its identifier is in a set that can be replaced at
 * any time. Apply turns a list of identifiers into a string of verdicts, so each test reads as a
 * set and the pattern it should give. Two tests replace the set from a second thread while the
 * first keeps filtering, and choose the sets so that the right verdict is the same at every
 * moment. Another follows the throttled log line for drops, which is shared between filters.
 */
#include "FilterTestClock.h"
#include "PayloadIdentifierFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::PayloadIdentifier;
using pipeline::test::MakePayload;

class PayloadIdentifierFilterTest : public testing::Test {
protected:
    // "+" for each payload passed, "-" for each dropped.
    std::string Apply(PayloadIdentifierFilter& filter, const std::vector<uint64_t>& identifiers,
                      MediaType type = MediaType::kVideo) {
        std::string verdicts;
        for (const auto identifier : identifiers) {
            // Starts as dropped for every identifier. Only a call of the sink during ApplyFilter
            // changes that, so a drop is recognised by the absence of a call.
            bool passed = false;
            filter.ApplyFilter(MakePayload(type, MediaProtocol::kVp8, 1, identifier),
                               pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow) { passed = true; }));
            verdicts += passed ? "+" : "-";
        }
        return verdicts;
    }

    test::FilterTestClock clock_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("IdentifierTest", boost::none, false);
};

TEST_F(PayloadIdentifierFilterTest, PassesOnlyTheListedStreams) {
    // 7 is given twice and must be printed once. The set has no fixed order, so the check below
    // accepts both.
    auto filter = PayloadIdentifierFilter::CreatePayloadIdentifierFilter(
        {PayloadIdentifier(5), PayloadIdentifier(7), PayloadIdentifier(7)}, logger_);
    const auto printed = pipeline::test::Printed(*filter);
    EXPECT_TRUE(printed == "PayloadIdentifierFilter[PayloadIdentifiersToPassThrough=5, 7]" ||
                printed == "PayloadIdentifierFilter[PayloadIdentifiersToPassThrough=7, 5]")
        << printed;
    EXPECT_EQ(Apply(*filter, {5, 7, 6}), "++-");
    EXPECT_EQ(Apply(*filter, {6}, MediaType::kControl), "-") << "control payloads are looked up too";
    // The new set replaces the old one instead of adding to it: 5 passed before and is dropped
    // now.
    filter->SetPayloadIdentifiersToPassThrough({PayloadIdentifier(6)});
    EXPECT_EQ(Apply(*filter, {6, 5}), "+-");
    // An empty set means that nothing passes, not that there is no restriction.
    EXPECT_EQ(Apply(*PayloadIdentifierFilter::CreatePayloadIdentifierFilter({}, logger_), {1, 2}), "--");
}

TEST_F(PayloadIdentifierFilterTest, DropsAreLoggedAtMostOncePer2SecondsInTheProcess) {
    auto filter = PayloadIdentifierFilter::CreatePayloadIdentifierFilter({PayloadIdentifier(5)}, logger_);
    tavrin::test::CapturingLogSink log;
    // Three drops at the same clock time give one line, and the other two are only counted.
    Apply(*filter, {1, 2, 3});
    clock_.Advance(std::chrono::seconds(2));
    // A different filter makes the next drop, 2 s later, yet its line carries the count of 2 left
    // by the first one. The throttle therefore belongs to the process and not to the filter.
    Apply(*PayloadIdentifierFilter::CreatePayloadIdentifierFilter({}, logger_), {4});
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.message.find("dropping payload because SSRC is not on the list") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // without scanning the whole line.
    EXPECT_EQ(lines[0].rfind("[PayloadIdentifierFilter[PayloadIdentifiersToPassThrough=5]] dropping payload because "
                             "SSRC is not on the list. Dropped payload [",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[1].find("]. -- dropped [2] such message(s) in the past [2s]"), std::string::npos) << lines[1];
}

// The set is replaced while payloads pass and the filter is printed: run under ThreadSanitizer.
TEST_F(PayloadIdentifierFilterTest, ReplacingTheSetWhilePayloadsPass) {
    auto filter = PayloadIdentifierFilter::CreatePayloadIdentifierFilter({PayloadIdentifier(1)}, logger_);
    std::atomic<bool> done{false};
    std::thread replacer([&] {
        for (uint64_t i = 0; !done; ++i) {
            // i % 7 + 2 runs from 2 to 8 and so never equals 1. Every set holds 1 and one other
            // identifier, and 1 has to pass whichever set is current.
            filter->SetPayloadIdentifiersToPassThrough({PayloadIdentifier(1), PayloadIdentifier(i % 7 + 2)});
        }
    });
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(Apply(*filter, {1}), "+");
        // The text is not used. Printing reads the set while the other thread replaces it, and
        // that overlap is what the run is for.
        pipeline::test::Printed(*filter);
    }
    // The replacing loop ends only on this flag, so it has to be set before the join.
    done = true;
    replacer.join();
}

// A set of one identifier is checked without the lock: each replacement, to one, several or none,
// decides alone what passes, the "not set" identifier included.
TEST_F(PayloadIdentifierFilterTest, EachReplacementDecidesWhatPasses) {
    constexpr uint64_t kNotSet = UINT64_MAX;
    struct Step {
        std::vector<uint64_t> set;
        std::string verdicts;  // for 5, 7 and the "not set" identifier
    };
    // The steps move between several, one and no identifiers in both directions. The hard pair is
    // the empty set and the set holding just the "not set" value: the first must drop that
    // identifier and the second must pass it, so a filter cannot use the value alone to tell that
    // there is no single identifier.
    const std::vector<Step> steps = {
        {{5, 7}, "++-"}, {{7}, "-+-"}, {{}, "---"}, {{kNotSet}, "--+"}, {{5}, "+--"}, {{5, kNotSet}, "+-+"},
    };
    auto filter = PayloadIdentifierFilter::CreatePayloadIdentifierFilter({PayloadIdentifier(5)}, logger_);
    // Checks the set given at creation before any replacement has taken place.
    EXPECT_EQ(Apply(*filter, {5, 7, kNotSet}), "+--");
    for (const auto& step : steps) {
        PayloadIdentifierFilter::Identifiers set;
        for (const auto identifier : step.set) {
            set.insert(PayloadIdentifier(identifier));
        }
        filter->SetPayloadIdentifiersToPassThrough(set);
        EXPECT_EQ(Apply(*filter, {5, 7, kNotSet}), step.verdicts) << "set of " << step.set.size();
    }
}

// The set goes from one identifier to two and back while payloads pass: the one in both sets always
// passes and one in neither never does. Run under ThreadSanitizer.
TEST_F(PayloadIdentifierFilterTest, ASetOfOneReplacedWhilePayloadsPass) {
    auto filter = PayloadIdentifierFilter::CreatePayloadIdentifierFilter({PayloadIdentifier(1)}, logger_);
    std::atomic<bool> done{false};
    std::thread replacer([&] {
        for (uint64_t i = 0; !done; ++i) {
            if (i % 2 == 0) {
                // i % 5 + 2 runs from 2 to 6, so 9 is never in a set. Even rounds install two
                // identifiers and odd rounds only 1, which makes the filter switch between its two
                // ways of checking all the time.
                filter->SetPayloadIdentifiersToPassThrough({PayloadIdentifier(1), PayloadIdentifier(i % 5 + 2)});
            } else {
                filter->SetPayloadIdentifiersToPassThrough({PayloadIdentifier(1)});
            }
        }
    });
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(Apply(*filter, {1, 9}), "+-");
    }
    done = true;
    replacer.join();
}

}  // namespace
}  // namespace media
}  // namespace tavrin
