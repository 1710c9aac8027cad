/*
 * Checks that a filter bound to one SSRC keeps media time stamps from going backwards by raising
 * them to the last one, and that it reports ordering problems through debug assertions and
 * throttled log lines. A test describes its stream as Steps; Make turns a Step into a payload, and
 * Run sends the steps through one filter in order, so a step's outcome depends on the ones before
 * it. The messages test calls the filter directly and reads the captured log, with the fixture's
 * clock deciding when a throttled line may appear again.
 */
#include "FilterTestClock.h"
#include "ForceMonotonicMediaTimeStampsFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "PipelineTest/TestPayloads.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::Payload;

// 43981 in decimal, the form in which the assertion texts, log lines and printouts show it.
constexpr uint64_t kSsrc = 0xabcd;

// One payload and what the filter should do with it. Fields are filled by position, so a step that
// sets the type has to spell out the identifier too, despite its default.
struct Step {
    uint64_t sequenceNumber;
    uint64_t rtpTimeStamp;
    int64_t mediaTimeStamp;
    int64_t expectedTimeStamp;
    const char* expectedAssertion;  // text of the debug assertion raised, or ""
    uint64_t identifier = kSsrc;
    MediaType type = MediaType::kAudio;
};

// Uses the input fields alone; the expected values play no part in the payload.
std::shared_ptr<Payload> Make(const Step& step) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(step.type)
        .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
        .WithSequenceNumber(step.sequenceNumber)
        .WithRtpTimeStamp(step.rtpTimeStamp)
        .WithTimeStamp(std::chrono::microseconds(step.mediaTimeStamp))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(step.identifier))
        .BuildPayload();
}

class ForceMonotonicMediaTimeStampsFilterTest : public testing::Test {
protected:
    std::shared_ptr<ForceMonotonicMediaTimeStampsFilter> MakeFilter() {
        return std::make_shared<ForceMonotonicMediaTimeStampsFilter>(
            kSsrc, std::make_shared<logging::Logger>("MonotonicTest", boost::none, false),
            std::make_shared<pipeline::PayloadFactory>());
    }

    // Runs the steps through one filter; each leaves exactly one payload with the expected time stamp.
    void Run(const char* name, const std::vector<Step>& steps) {
        auto filter = MakeFilter();
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto& step = steps[i];
            SCOPED_TRACE(std::string(name) + ", step " + std::to_string(i));
            // Created before the filter runs and renewed per step, so an assertion is charged to
            // the step that raised it.
            tavrin::test::ExpectedDebugAssertions assertions;
            const auto payload = Make(step);
            std::vector<std::shared_ptr<Payload>> passed;
            filter->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler(
                                             [&](pipeline::SharedPayloadFlow out) { passed.push_back(out); }));
            // Fatal, because the following checks index passed[0]; a failure leaves Run and skips
            // the remaining steps.
            ASSERT_EQ(passed.size(), 1u);
            EXPECT_EQ(passed[0]->GetTimeStamp().count(), step.expectedTimeStamp);
            // Equal stamps mean no correction, so object identity is checked; otherwise the fields
            // that must survive the correction are compared one by one.
            if (step.expectedTimeStamp == step.mediaTimeStamp) {
                EXPECT_EQ(passed[0], payload) << "an uncorrected payload is passed as it is";
            } else {
                EXPECT_EQ(passed[0]->GetSequenceNumber(), step.sequenceNumber);
                EXPECT_EQ(passed[0]->GetRtpTimeStamp(), step.rtpTimeStamp);
                EXPECT_EQ(passed[0]->GetPayloadIdentifier(), payload->GetPayloadIdentifier());
            }
            // An empty text demands that no assertion at all was raised.
            if (*step.expectedAssertion == '\0') {
                EXPECT_EQ(assertions.Count(), 0u);
            } else {
                EXPECT_EQ(assertions.CountContaining(step.expectedAssertion), 1u);
            }
        }
    }

    test::FilterTestClock clock_;
};

TEST_F(ForceMonotonicMediaTimeStampsFilterTest, RaisesDecreasingMediaTimeStampsOfItsStream) {
    const char* bySequence =
        "expects payloads to be ordered by sequence number, but this sequence number [7] is "
        "less than last sequence number [8] for SSRC [43981].";
    const char* byRtp =
        "expects RTP timestamps to be increasing, but this RTP timestamp [150] is less than the last "
        "RTP timestamp [200] for SSRC [43981].";
    // The reference stays at 100 while stamps lie below it: 95 is more than the preceding 90 but
    // is still raised. An equal 100 passes untouched, and 130 moves ahead.
    Run("raised to the kept reference", {{1, 100, 100, 100, ""},
                                         {2, 200, 90, 100, ""},
                                         {3, 300, 95, 100, ""},
                                         {4, 400, 100, 100, ""},
                                         {5, 500, 130, 130, ""}});
    // Going back from 8 to 7 raises the assertion and lets 50 through uncorrected. The old
    // reference of 100 is then given up, since the following 60 is not raised either.
    Run("sequence number going back", {{8, 100, 100, 100, ""}, {7, 200, 50, 50, bySequence}, {8, 300, 60, 60, ""}});
    // After 150, the step with 160 raises no assertion although 200 was seen earlier, so the
    // comparison restarts from the later, lower value.
    Run("RTP time stamp going back", {{1, 200, 100, 100, ""}, {2, 150, 50, 50, byRtp}, {3, 160, 55, 55, ""}});
    // Zero numbers and a stamp of 5 would trip the checks if these two payloads were examined.
    // They pass unchanged, and 90 is still raised to 100, so the stored state was not touched.
    Run("control and other streams change nothing", {{1, 100, 100, 100, ""},
                                                     {0, 0, 5, 5, "", kSsrc, MediaType::kControl},
                                                     {0, 0, 5, 5, "", 0x99},
                                                     {2, 200, 90, 100, ""}});
}

TEST_F(ForceMonotonicMediaTimeStampsFilterTest, MessagesAndPrintout) {
    auto filter = MakeFilter();
    EXPECT_EQ(pipeline::test::Printed(*filter),
              "ForceMonotonicMediaTimeStampsFilter[ssrc=43981, lastMediaTimestamp=N/A, lastRtpTimestamp=N/A, "
              "lastSequenceNumber=N/A]");
    tavrin::test::CapturingLogSink log;
    const pipeline::SharedPayloadSinkHandler ignore([](pipeline::SharedPayloadFlow) {});
    filter->ApplyFilter(Make({1, 100, 100, 100, ""}), ignore);
    // Logged at once, 10 us below the reference; the 95 that follows falls into the same throttle
    // interval and is merely counted.
    filter->ApplyFilter(Make({2, 200, 90, 100, ""}), ignore);
    filter->ApplyFilter(Make({3, 300, 95, 100, ""}), ignore);
    clock_.Advance(std::chrono::seconds(2));
    // After two seconds the line may appear again, now 1 us below the reference and with the one
    // suppressed message.
    filter->ApplyFilter(Make({4, 400, 99, 100, ""}), ignore);
    // Of three foreign payloads at one moment the first is logged and two are held back. Their
    // throttle is separate from that of the raised stamps, which has just let a line through.
    for (int i = 0; i < 3; ++i) {
        filter->ApplyFilter(Make({0, 0, 0, 0, "", 0x99}), ignore);
    }
    clock_.Advance(std::chrono::seconds(2));
    // A different foreign SSRC, yet it reports the two lines held back for 0x99: the throttle does
    // not distinguish SSRCs.
    filter->ApplyFilter(Make({0, 0, 0, 0, "", 0x98}), ignore);

    std::vector<std::string> raised;
    std::vector<std::string> foreign;
    for (const auto& line : log.Lines()) {
        if (line.message.find("detected decreasing media timestamps") != std::string::npos) {
            raised.push_back(line.message);
        }
        if (line.message.find("does not match the SSRC of this filter") != std::string::npos) {
            foreign.push_back(line.message);
        }
    }
    ASSERT_EQ(raised.size(), 2u);
    // The printout inside the message still shows sequence number 1 and RTP time stamp 100, so it
    // is written before the payload being corrected is stored.
    EXPECT_EQ(raised[0],
              "[ForceMonotonicMediaTimeStampsFilter[ssrc=43981, lastMediaTimestamp=@100us, lastRtpTimestamp=100, "
              "lastSequenceNumber=1]] detected decreasing media timestamps. Raising current media timestamp by "
              "[10us] from [@90us] to [@100us] for SSRC [43981]");
    EXPECT_NE(raised[1].find("by [1us] from [@99us] to [@100us] for SSRC [43981] -- dropped [1] such message(s) in "
                             "the past [2s]"),
              std::string::npos)
        << raised[1];
    ASSERT_EQ(foreign.size(), 2u);
    // Searching backwards from position 0 tests for a prefix, which leaves the payload printout
    // after it open. 153 is 0x99.
    EXPECT_EQ(foreign[0].rfind("SSRC [153] does not match the SSRC of this filter [ForceMonotonicMediaTimeStampsFilter["
                               "ssrc=43981, lastMediaTimestamp=@100us, lastRtpTimestamp=400, lastSequenceNumber=4]], "
                               "full payload: [",
                               0),
              0u)
        << foreign[0];
    EXPECT_NE(foreign[1].find("-- dropped [2] such message(s) in the past [2s]"), std::string::npos) << foreign[1];
}

}  // namespace
}  // namespace media
}  // namespace tavrin
