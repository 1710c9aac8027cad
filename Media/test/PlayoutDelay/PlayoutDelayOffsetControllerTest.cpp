/*
 * Runs the playout delay rules in the two chains the controller chooses between, then the sample
 * tracker by itself, on a fake clock. Metrics go in through metrics_ and overrides through
 * overrides_; an evaluation, asked for by the test or run by the timer, applies the chain of the
 * current mode, and a changed offset comes back into published_. Build has to come first in a
 * chain test, because the rules, the controller and the override subject are null until then. The
 * order of clock steps, metrics and evaluations matters, since both the trackers and the throttle
 * depend on time.
 */
#include "PlayoutDelay/PlayoutDelayOffsetStrategyForHighOnTimePercentage.h"
#include "PlayoutDelay/PlayoutDelayOffsetStrategyForLowOnTimePercentage.h"
#include "PlayoutDelay/PlayoutDelayOffsetStrategyForOverride.h"
#include "PlayoutDelay/PlayoutDelayOffsetStrategyForRangeLimitation.h"
#include "PlayoutDelay/PlayoutDelayOffsetStrategyForStrictMode.h"
#include "PlayoutDelay/PlayoutDelayOffsetStrategyForTimeThrottling.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetCompositeStrategy.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetController.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrin {
namespace media {
namespace playoutdelay {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// The chains as the controller factory wires them, over a fake clock and manual timers.
class PlayoutDelayChainTest : public testing::Test {
protected:
    // May be called more than once in a test: the rules, the override subject, the controller and
    // the subscription are replaced, while clock_, metrics_ and published_ carry on. A caller that
    // wants a fresh record has to clear published_ itself.
    void Build(PlayoutDelayMode mode, milliseconds maximum = milliseconds(800)) {
        // The low and the high rule each get a tracker of their own. Reading updated samples uses
        // them up, so with a shared tracker one rule would take the samples away from the other.
        low_ = std::make_shared<PlayoutDelayOffsetStrategyForLowOnTimePercentage>(
            metrics_, OnTimePercentageChangeTracker(clock_.TimeProvider()));
        high_ = std::make_shared<PlayoutDelayOffsetStrategyForHighOnTimePercentage>(
            metrics_, OnTimePercentageChangeTracker(clock_.TimeProvider()));
        // One subject feeds the override rules of both chains and the controller, so a single
        // OnNext is seen by all of them.
        overrides_ = observables_->CreateBehaviorSubject<boost::optional<milliseconds>, std::exception>();
        const auto throttling = std::make_shared<PlayoutDelayOffsetStrategyForTimeThrottling>(100000, 20000);
        const auto adaptive = std::make_shared<PlayoutDelayOffsetCompositeStrategy>(
            std::initializer_list<std::shared_ptr<IPlayoutDelayOffsetStrategy>>{
                low_, high_, std::make_shared<PlayoutDelayOffsetStrategyForRangeLimitation>(milliseconds(0), maximum),
                std::make_shared<PlayoutDelayOffsetStrategyForOverride>(overrides_), throttling});
        const auto strict = std::make_shared<PlayoutDelayOffsetCompositeStrategy>(
            std::initializer_list<std::shared_ptr<IPlayoutDelayOffsetStrategy>>{
                std::make_shared<PlayoutDelayOffsetStrategyForOverride>(overrides_),
                std::make_shared<PlayoutDelayOffsetStrategyForStrictMode>(), throttling});
        // The strict chain is passed before the adaptive one. Both have the same type, so swapping
        // them would still compile and would turn the modes around.
        controller_ = std::make_shared<PlayoutDelayOffsetController>(
            strict, adaptive, clock_.TimerFactory(), clock_.TimeProvider(), observables_, overrides_, logger_);
        controller_->SetMode(mode);
        // Subscribing delivers nothing by itself; the tests that compare the whole of published_
        // rely on that, for example with {250} after one override.
        subscription_ =
            controller_->GetOffsetSubject()->Subscribe(PlayoutDelayOffsetController::OffsetSubject::SubscriberType(
                [this](const milliseconds& offset) { published_.push_back(offset.count()); }));
    }

    // A track's on-time share, published as the telemetry layer publishes it; both on-time rules hear it.
    void Metric(uint64_t track, double fraction) { Publish(protocol::telemetry::TelemetryValue(fraction), track); }
    // Value and track are optional so that a test can leave out either one, and the type can be
    // changed to something other than the on-time share.
    void Publish(const std::optional<protocol::telemetry::TelemetryValue>& value, const std::optional<uint64_t>& track,
                 protocol::telemetry::TelemetryTimeSeriesType type =
                     protocol::telemetry::TelemetryTimeSeriesType::OnTimePercentage) {
        protocol::telemetry::TelemetryMetricFields fields;
        fields.metricType = type;
        fields.value = value;
        fields.identifier = track;
        metrics_->Publish(protocol::telemetry::TelemetryMetric(std::move(fields)));
    }

    // No source is named here, so a reason such as [Override] in the log has to come from the rule
    // that set the offset.
    void Evaluate() { controller_->UpdatePlayoutDelayOffsetIfChanged(PlayoutDelayOffsetSource::None); }
    // Nothing published counts as an offset of zero. A step that expects 0 therefore also holds
    // when the controller has stayed silent.
    int64_t Offset() const { return published_.empty() ? 0 : published_.back(); }

    test::FilterTestClock clock_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    // Built from disposables_ and in turn needed by metrics_, so these three have to keep their
    // order of declaration.
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("PlayoutTest", boost::none, false);
    std::shared_ptr<protocol::telemetry::TelemetryMetricObserver> metrics_ =
        std::make_shared<protocol::telemetry::TelemetryMetricObserver>(
            protocol::telemetry::TelemetryMetricObserver::InitializeSubjectVector(observables_));
    std::shared_ptr<PlayoutDelayOffsetStrategyForLowOnTimePercentage> low_;
    std::shared_ptr<PlayoutDelayOffsetStrategyForHighOnTimePercentage> high_;
    std::shared_ptr<PlayoutDelayOffsetController::OverrideSubject> overrides_;
    std::shared_ptr<PlayoutDelayOffsetController> controller_;
    std::unique_ptr<disposable::IDisposable> subscription_;
    std::vector<int64_t> published_;
};

TEST_F(PlayoutDelayChainTest, AdaptiveChainFromScriptedMetrics) {
    // A step moves the clock first, then publishes its metrics, then evaluates once. An empty
    // metrics list still evaluates, which is how the case without fresh metrics works.
    struct Step {
        int64_t advance;  // ms before the metrics
        std::vector<std::pair<uint64_t, double>> metrics;
        int64_t offset;  // after the evaluation
    };
    struct Case {
        const char* name;
        milliseconds maximum;
        std::vector<Step> steps;
    };
    // In the throttle case a second raise of 40 ms after 390 ms would be about 103 ms per second
    // and is held back; after 400 ms it is exactly 100 and gives 80. In the lowering case the full
    // share is first seen at 1000 ms, so 3900 ms is too early and 4000 ms gives 40 - 20 = 20. With
    // a maximum of 60, 40 + 40 is cut to 60 and stays there.
    const std::vector<Case> cases = {
        {"95 % raises by 40 ms, unthrottled the first time", milliseconds(800), {{0, {{1, 0.95}}, 40}}},
        {"95.1 % changes nothing", milliseconds(800), {{0, {{1, 0.951}}, 0}}},
        {"the lowest track decides", milliseconds(800), {{0, {{1, 1.0}, {2, 0.5}}, 40}}},
        {"100 ms per second passes, 103 does not",
         milliseconds(800),
         {{0, {{1, 0.9}}, 40}, {390, {{1, 0.9}}, 40}, {10, {{1, 0.9}}, 80}}},
        {"no fresh metric, no change", milliseconds(800), {{0, {{1, 0.9}}, 40}, {500, {}, 40}}},
        {"every track on time: 20 ms down after 3 s",
         milliseconds(800),
         {{0, {{1, 0.9}}, 40}, {1000, {{1, 1.0}}, 40}, {2900, {{1, 1.0}}, 40}, {100, {{1, 1.0}}, 20}}},
        {"cut back to the maximum",
         milliseconds(60),
         {{0, {{1, 0.9}}, 40}, {1000, {{1, 0.9}}, 60}, {1000, {{1, 0.9}}, 60}}},
        {"never below zero", milliseconds(800), {{0, {{1, 1.0}}, 0}, {3000, {{1, 1.0}}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offset() reads the last entry, so a value left by the previous case would be taken for
        // the offset of the new controller.
        published_.clear();
        Build(PlayoutDelayMode::Adaptive, c.maximum);
        for (const Step& step : c.steps) {
            // Steps are written in milliseconds, the clock takes microseconds: 390 becomes 390000.
            clock_.Advance(microseconds(step.advance * 1000));
            for (const auto& metric : step.metrics) {
                Metric(metric.first, metric.second);
            }
            Evaluate();
            EXPECT_EQ(Offset(), step.offset) << "after " << step.advance << " ms";
        }
    }
}

// Only on-time share metrics with a value and a track count; a value that is no fraction is the emitter's
// fault and reaches it.
TEST_F(PlayoutDelayChainTest, OnlyOnTimeShareMetricsOfATrackMoveTheOffset) {
    Build(PlayoutDelayMode::Adaptive);
    // The next three metrics each miss one condition: the track, the value, then the right type. A
    // share of 0.5 would raise the offset to 40 if one of them counted.
    Publish(protocol::telemetry::TelemetryValue(0.5), std::nullopt);
    Publish(std::nullopt, 1);
    Publish(protocol::telemetry::TelemetryValue(0.5), 1, protocol::telemetry::TelemetryTimeSeriesType::Stalled);
    Evaluate();
    EXPECT_EQ(Offset(), 0);
    // The value holds an integer where a fraction is read, so the variant access throws. The
    // exception passes through the subject back to the caller of Publish.
    EXPECT_THROW(Publish(protocol::telemetry::TelemetryValue(uint64_t{50}), 1), std::bad_variant_access);
    // The refused metric has left no sample behind that a later evaluation could use.
    Evaluate();
    EXPECT_EQ(Offset(), 0);
    // The same share with a track and the right type does raise the offset, so the zeros above
    // were not due to a chain that never ran.
    Publish(protocol::telemetry::TelemetryValue(0.5), 1);
    Evaluate();
    EXPECT_EQ(Offset(), 40);

    // Rules that are gone hear nothing more.
    low_.reset();
    high_.reset();
    // The chains inside the controller share ownership of the rules, so resetting low_ and high_
    // alone would not let them go. The publish that follows has to pass without reaching them.
    controller_.reset();
    Publish(protocol::telemetry::TelemetryValue(0.5), 1);
}

TEST_F(PlayoutDelayChainTest, OverrideHoldsTheOffset) {
    Build(PlayoutDelayMode::Adaptive);
    overrides_->OnNext(milliseconds(250));
    // The offset goes to 250 in one evaluation, unlike the 40 ms steps of the low on-time rule.
    Evaluate();
    EXPECT_EQ(published_, (std::vector<int64_t>{250}));
    EXPECT_TRUE(log_.Contains("Playout delay offset has changed to [250ms] due to [Override]"));
    // At the override every evaluation is vetoed, however low the on-time share.
    clock_.Advance(microseconds(2000000));
    // Two seconds after the last change a raise of 40 ms would be only 20 ms per second, well
    // within the throttle. It is the override that keeps the offset still.
    Metric(1, 0.1);
    Evaluate();
    EXPECT_EQ(published_, (std::vector<int64_t>{250}));
    // Cleared, the rules take over from where the override left the offset.
    overrides_->OnNext(boost::none);
    clock_.Advance(microseconds(100000));
    // The raise starts from 250 and gives 290. It comes 2.1 s after the last change, so the
    // throttle lets it through.
    Metric(1, 0.1);
    Evaluate();
    EXPECT_EQ(published_, (std::vector<int64_t>{250, 290}));
}

TEST_F(PlayoutDelayChainTest, StrictChainStepsBackToZeroOnTheTimer) {
    Build(PlayoutDelayMode::Strict);
    overrides_->OnNext(milliseconds(60));
    controller_->UpdatePlayoutDelayOffsetIfChanged(PlayoutDelayOffsetSource::PreStart);
    EXPECT_TRUE(published_.empty());  // the strict rule vetoes at zero, before the override applies
    controller_->GetTimer()->Start();
    // This step makes the started timer run an evaluation of its own; the test does not call one.
    // That run applies the override of 60.
    clock_.Advance(microseconds(100000));
    EXPECT_EQ(published_, (std::vector<int64_t>{60}));
    overrides_->OnNext(boost::none);
    // 20 ms steps pass the throttle once about 0.976 s have gone by since the last change.
    for (int tick = 0; tick < 40; ++tick) {
        // Forty ticks of 100 ms make 4 s. A step of 20 ms passes at the first tick after 0.976 s,
        // thus about once a second, so 60 is gone after three steps and the rest of the time
        // checks that the offset stays at zero.
        clock_.Advance(microseconds(100000));
    }
    EXPECT_EQ(published_, (std::vector<int64_t>{60, 40, 20, 0}));
    EXPECT_TRUE(log_.Contains("due to [StrictMode]"));
}

TEST(OnTimePercentageChangeTrackerTest, WaitsForEveryRecentTrack) {
    test::FilterTestClock clock;
    OnTimePercentageChangeTracker tracker(clock.TimeProvider());
    EXPECT_FALSE(tracker.TryGetUpdatedSamples());
    // Track 2 reports before track 1, but the samples come back ordered by identifier, as the
    // check of the first entry shows.
    tracker.Update(pipeline::PayloadIdentifier(2), 0.5);
    tracker.Update(pipeline::PayloadIdentifier(1), 1.0);
    auto samples = tracker.TryGetUpdatedSamples();
    ASSERT_TRUE(samples);
    ASSERT_EQ(samples->size(), 2u);
    EXPECT_EQ((*samples)[0].identifier, pipeline::PayloadIdentifier(1));
    // The read above used up both samples, so each track has to report again, now at a later time,
    // before the tracker gives out anything.
    clock.Advance(microseconds(1000));
    tracker.Update(pipeline::PayloadIdentifier(1), 0.9);
    EXPECT_FALSE(tracker.TryGetUpdatedSamples());  // track 2 has not reported since
    tracker.Update(pipeline::PayloadIdentifier(2), 0.8);
    samples = tracker.TryGetUpdatedSamples();
    ASSERT_TRUE(samples);
    EXPECT_DOUBLE_EQ((*samples)[0].onTimeFraction, 0.9);
    EXPECT_DOUBLE_EQ((*samples)[1].onTimeFraction, 0.8);
    // A track silent for more than 5 s no longer holds the others back.
    clock.Advance(microseconds(5000001));
    // Track 2 last reported 5 s and 1 µs ago, just over the limit. It is left out of the wait and
    // of the result, so track 1 alone makes a full set.
    tracker.Update(pipeline::PayloadIdentifier(1), 1.0);
    samples = tracker.TryGetUpdatedSamples();
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->size(), 1u);
}

}  // namespace
}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
