/*
 * Feeds latencies by hand into a latency monitor and payloads into a latency monitoring filter,
 * then checks what each publishes, logs or prints. The monitor tests push values into subjects
 * that act as sources and collect what GetLatency emits. The filter tests share one fixture, whose
 * clock stamps the payloads and also drives the filters, so a measured latency is exactly the age
 * a payload was given. Log output arrives in a capturing sink and is matched by substring, so
 * advancing the clock and counting lines must keep their order.
 */
#include "LatencyMonitoringFilter.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/LatencyMonitor.h"
#include "Media/LatencyMonitorFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Counts log lines, not occurrences: a line that holds the text twice still adds one.
size_t LatencyMonitorCountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(LatencyMonitorTest, PublishesTheSumWhenASourceChanges) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    const auto monitor = std::make_shared<LatencyMonitor>(observables, disposables);
    const auto first = observables->CreateBehaviorSubject<milliseconds, std::exception>();
    const auto second = observables->CreateBehaviorSubject<milliseconds, std::exception>();
    monitor->AddSource(first);
    monitor->AddSource(second);
    std::vector<int64_t> published;
    // The expected list starts at 40, so subscribing must not deliver the current sum of 0. The
    // lambda writes to published by reference, which is why the vector is declared before the
    // subscription and outlives it.
    const auto subscription = monitor->GetLatency()->Subscribe(ILatencyMonitor::LatencyObservable::SubscriberType(
        [&](const milliseconds& latency) { published.push_back(latency.count()); }));
    second->OnNext(milliseconds(0));  // equal to what it held: nothing
    first->OnNext(milliseconds(40));
    second->OnNext(milliseconds(15));
    // A repeated 40 leaves the sum at 40 + 15 = 55, so nothing is published. The next change gives
    // 40 + 5 = 45, the third and last entry.
    first->OnNext(milliseconds(40));
    second->OnNext(milliseconds(5));
    EXPECT_EQ(published, (std::vector<int64_t>{40, 55, 45}));
    std::ostringstream text;
    monitor->Print(&text);
    EXPECT_EQ(text.str(), "LatencyMonitor[CurrentLatency=45ms]");
}

// A subscription's latency: its one source is half the round-trip time, halves away from zero.
TEST(LatencyMonitorTest, TheRoundTripTimeMonitorPublishesHalfTheRoundTripTime) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    const LatencyMonitorFactory factory(observables, disposables);
    const auto roundTripTime = observables->CreateSubject<milliseconds, std::exception>();
    const auto monitor = factory.CreateRoundTripTimeLatencyMonitor(roundTripTime);
    std::vector<int64_t> published;
    const auto subscription = monitor->GetLatency()->Subscribe(ILatencyMonitor::LatencyObservable::SubscriberType(
        [&](const milliseconds& latency) { published.push_back(latency.count()); }));
    // Odd values show the rounding: 151 / 2 = 75.5 becomes 76, 1 becomes 1 and 3 becomes 2.
    // Neighbouring values have different halves, so each one is published even if equal results
    // are suppressed.
    for (const int64_t value : {151, 150, 1, 3, 0}) {
        roundTripTime->OnNext(milliseconds(value));
    }
    EXPECT_EQ(published, (std::vector<int64_t>{76, 75, 1, 2, 0}));

    // The limits guard against overflow. The maximum is odd, so its half rounds up to max / 2 + 1,
    // and adding one before dividing would overflow. The minimum is even and halves exactly.
    // Negative odd values round away from zero too: -3 gives -2.
    const struct {
        int64_t roundTripTime;
        int64_t half;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2, 1},
        {151, 76},
        {-1, -1},
        {-3, -2},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() / 2 + 1},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() / 2},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(LatencyMonitorFactory::HalfOfRoundTripTime(milliseconds(testCase.roundTripTime)).count(),
                  testCase.half)
            << testCase.roundTripTime;
    }
}

class LatencyMonitoringFilterTest : public testing::Test {
protected:
    // Filters made in one test share the clock and the logger, so they can stand for successive
    // stages of one pipeline. The tags are what tells their log lines apart.
    std::shared_ptr<LatencyMonitoringFilter> Make(std::initializer_list<std::string> tags) {
        return LatencyMonitoringFilter::CreateLatencyMonitoringFilter(
            clock_.TimeProvider(), nullptr, logger_, tags,
            std::make_shared<const math::IntervalExponentialMovingAverageFactory>());
    }

    // Returns what the filter hands on, or null if it hands on nothing. The handler writes to a
    // local variable, so this works only for a filter that calls it before ApplyFilter returns. If
    // it were called more than once, the last payload would win.
    std::shared_ptr<pipeline::Payload> Through(LatencyMonitoringFilter* filter,
                                               const std::shared_ptr<pipeline::Payload>& payload) {
        std::shared_ptr<pipeline::Payload> out;
        filter->ApplyFilter(
            payload, pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow received) { out = received; }));
        return out;
    }

    // Builds a payload whose segment began the given number of microseconds before the clock's
    // present time. Advancing the clock between this call and the filter would add to the latency
    // measured.
    std::shared_ptr<pipeline::Payload> Started(int64_t ago, pipeline::MediaType type = pipeline::MediaType::kVideo) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(type)
            .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(4321))
            .WithSequenceNumber(3)
            .WithSegmentStartTimeStamp(microseconds(clock_.Now() - ago))
            .BuildPayload();
    }

    test::FilterTestClock clock_;
    // Declared ahead of logger_, so the sink exists before the logger is built and is destroyed
    // after it.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("LatencyTest", boost::none, false);
};

TEST_F(LatencyMonitoringFilterTest, RestartsTheSegmentForTheNextStage) {
    const auto decode = Make({"Video", "Decode"});
    const auto render = Make({"Video", "Render"});
    const auto control = Started(30000, pipeline::MediaType::kControl);
    // A control payload comes back as the same object, so its segment start is untouched.
    EXPECT_EQ(Through(decode.get(), control), control);
    const auto out = Through(decode.get(), Started(30000));
    // The segment now starts at the current time instead of 30000 us earlier, while the sequence
    // number is carried over.
    EXPECT_EQ(out->GetSegmentStartTimeStamp().count(), clock_.Now());
    EXPECT_EQ(out->GetSequenceNumber(), 3u);
    EXPECT_EQ(LatencyMonitorCountLines(
                  log_, "[Video, Decode]: Current processing latency [30000us] for SSRC [4321]. Full payload: ["),
              1u);
    // Only these 5000 us count for the next stage. Without the restart in the decode filter,
    // render would report 30000 + 5000 = 35000 us.
    clock_.Advance(microseconds(5000));
    Through(render.get(), out);
    EXPECT_EQ(LatencyMonitorCountLines(log_, "[Video, Render]: Current processing latency [5000us] for SSRC [4321]"),
              1u);
    std::ostringstream text;
    render->Print(&text);
    EXPECT_EQ(text.str(), "LatencyMonitoringFilter[Tags=Video, Render]");
}

TEST_F(LatencyMonitoringFilterTest, LogsAtAThrottledRate) {
    const auto filter = Make({"Audio"});
    // Both numbers are in microseconds: advance moves the clock before the payload is built,
    // latency is the payload's age when it enters the filter.
    struct Step {
        int64_t advance;
        int64_t latency;
        bool logged;
    };
    // Steps build on each other, because one filter keeps its average and the time of its last
    // line. The clock stands at 0, 1, 3, 11, 12 and 14 s. At 3 s the 2 s limit has passed but the
    // latency is unchanged; at 14 s, 3 s after the line at 11 s, the move from 10000 to 90000 us
    // is enough.
    const std::vector<Step> steps = {
        {0, 10000, true},         // the first is always logged
        {1000000, 10000, false},  // within 2 s
        {2000000, 10000, false},  // unchanged
        {8000000, 10000, true},   // 10 s since the last line
        {1000000, 90000, false},  // a change, but within 2 s
        {2000000, 90000, true},   // the average moved by more than 5 ms
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advance);
        clock_.Advance(microseconds(step.advance));
        // The log keeps growing over the steps, so each step compares with the count taken just
        // before its own payload.
        const size_t lines = LatencyMonitorCountLines(log_, "[Audio]: Current processing latency [");
        Through(filter.get(), Started(step.latency));
        EXPECT_EQ(LatencyMonitorCountLines(log_, "[Audio]: Current processing latency [") - lines,
                  step.logged ? 1u : 0u);
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
