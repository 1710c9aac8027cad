/*
 * Checks how the filter paces payloads by their durations before handing them to a sink. One test
 * runs on the steady clock and measures when each payload of a burst leaves. The other moves a
 * test clock by hand so that payloads come late, and reads the captured log for the throttled
 * reports. Both rely on the sink having been called by the time ApplyFilter returns.
 */
#include "JitterBufferFilter.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Environment/TimeProvider.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using std::chrono::microseconds;

std::shared_ptr<pipeline::Payload> Frame(int64_t duration, pipeline::MediaType type = pipeline::MediaType::kAudio) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
        .WithDuration(microseconds(duration))
        .BuildPayload();
}

// Counts matching log lines, not occurrences: a line that holds the text twice counts once.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// On the steady clock: a burst leaves at the payloads' pace, the first step full, later ones 99 %.
TEST(JitterBufferFilterTest, BurstLeavesAtThePayloadsPace) {
    const auto clock = std::make_shared<environment::TimeProvider>();
    JitterBufferFilter filter(clock, std::make_shared<logging::Logger>("JitterTest", boost::none, false));
    // The raw tick count is compared with microseconds below, so the clock's ticks must be
    // microseconds.
    const auto now = [&clock] { return clock->GetSteadyClockTimePoint().time_since_epoch().count(); };
    std::vector<int64_t> left;
    const int64_t start = now();
    for (int frame = 0; frame < 6; ++frame) {
        // A control payload in the middle of the burst must pass at once and must not shift the
        // audio schedule, so the due times have no entry for it.
        if (frame == 2) {
            const auto control = Frame(0, pipeline::MediaType::kControl);
            bool passed = false;
            filter.ApplyFilter(control,
                               pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow) { passed = true; }));
            EXPECT_TRUE(passed);
        }
        filter.ApplyFilter(Frame(20000), pipeline::SharedPayloadSinkHandler(
                                             [&](pipeline::SharedPayloadFlow) { left.push_back(now() - start); }));
    }
    // The first step is the full 20000, each later one 19800: 20000 + 19800 = 39800, then 59600
    // and so on.
    const std::vector<int64_t> due = {0, 20000, 39800, 59600, 79400, 99200};
    ASSERT_EQ(left.size(), due.size());
    for (size_t frame = 0; frame < due.size(); ++frame) {
        EXPECT_GE(left[frame], due[frame]) << frame;
        // Leaving early would show a burst; the bound above it only allows for a loaded machine.
        EXPECT_LT(left[frame], due[frame] + 40000) << frame;
    }
}

TEST(JitterBufferFilterTest, LatePayloadsLeaveAtOnceAndAreReportedThrottled) {
    test::FilterTestClock clock;
    tavrin::test::CapturingLogSink log;
    JitterBufferFilter filter(clock.TimeProvider(),
                              std::make_shared<logging::Logger>("JitterTest", boost::none, false));
    int passed = 0;
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow) { ++passed; });
    filter.ApplyFilter(Frame(20000), sink);
    clock.Advance(microseconds(25000));  // 5 ms late: no report
    filter.ApplyFilter(Frame(20000), sink);
    const std::string waited = "[audio] jitter buffer waited with empty buffer for [";
    EXPECT_EQ(CountLines(log, waited), 0u);
    struct Step {
        int64_t advance;
        const char* line;
    };
    // The late frame left at 25000, so the next was due a full step later, at 45000; arriving at
    // 65000 it is 20000 late. The second step, a second later, falls within the 2 s after that
    // report and is only counted. The third comes 2.5 s after the report, so it is logged and
    // names the one dropped message.
    for (const Step& step :
         {Step{40000, "jitter buffer waited with empty buffer for [20000us]"}, Step{1000000, nullptr},
          Step{1500000, "] -- dropped [1] such message(s) in the past [2s]"}}) {
        clock.Advance(microseconds(step.advance));
        // Earlier lines stay in the sink, so each step compares the count before and after.
        const size_t lines = CountLines(log, waited);
        filter.ApplyFilter(Frame(20000), sink);
        EXPECT_EQ(CountLines(log, waited) - lines, step.line ? 1u : 0u) << step.advance;
        if (step.line) {
            EXPECT_EQ(CountLines(log, step.line), 1u) << step.advance;
        }
    }
    // Must exist before the call below, which raises the assertion it collects.
    tavrin::test::ExpectedDebugAssertions expected;
    filter.ApplyFilter(Frame(0), sink);
    EXPECT_EQ(expected.CountContaining("Media Payloads must have a duration."), 1u);
    // Two frames before the steps, three in them and the one without a duration, which is still
    // passed on despite the assertion.
    EXPECT_EQ(passed, 6);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
