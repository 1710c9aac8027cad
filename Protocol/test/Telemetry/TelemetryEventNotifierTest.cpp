/*
 * Checks how a notifier turns raised events into metrics and passes them to the transmitter.
 * Notify returns a notification whose setters fill in the details, and the metric is handed on
 * when that object is destroyed. It then goes out with the notifier's ids, or waits until an
 * observable has delivered them. Decorators wrap a notifier and add a kind or a resource to what
 * passes through. The tests deliver the ids by hand, so they decide when waiting metrics are
 * released, and read the outcome from the recording transmitter.
 */
#include "Protocol/Telemetry/TelemetryEventNotifier.h"

#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"
#include "TelemetryTestServices.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

class TelemetryEventNotifierTest : public ::testing::Test {
protected:
    // With null stream ids the notifier waits for its session id alone.
    std::shared_ptr<TelemetryEventNotifier> Create(std::shared_ptr<TelemetryEventNotifier::IdObservable> sessionIds,
                                                   std::shared_ptr<TelemetryEventNotifier::IdObservable> streamIds) {
        return TelemetryEventNotifier::CreateTelemetryEventNotifier(
            services_.strategyFactory, services_.transmitter, services_.clock, services_.runTime, services_.logger,
            std::move(sessionIds), std::move(streamIds));
    }

    static void RoundTrip(const std::shared_ptr<ITelemetryEventNotifier>& notifier, uint64_t milliseconds) {
        // The notification is a temporary, so the metric is finished by the end of this statement,
        // after its value has been set.
        notifier->Notify(TelemetryEventType::RoundTripTime).SetValue(milliseconds);
    }

    std::vector<std::shared_ptr<const TelemetryMetric>> Metrics() const { return services_.transmitter->Metrics(); }

    test::TelemetryTestServices services_;
};

TEST_F(TelemetryEventNotifierTest, MetricsCarryTheIdsTheSourceTheCreationTimeAndTheRunTime) {
    // Read before the clock is advanced by 3 ms. Both metrics have to carry this earlier time,
    // which shows that the start time belongs to the notifier and not to the event.
    const auto created = services_.clock->GetSteadyClockTimePoint();
    const auto notifier = services_.notifierFactory->CreateStreamEventNotifier("session-1", "stream-1");
    services_.clock->Advance(milliseconds(3));
    {
        auto notification = notifier->Notify(TelemetryEventType::StallDetected);
        notification.SetValue(std::chrono::steady_clock::time_point(microseconds(900)));
        notification.SetIdentifier(7);
        notification.SetMediaType(static_cast<uint8_t>(pipeline::MediaType::kVideo));
        notification.SetMediaProtocol(static_cast<uint16_t>(pipeline::MediaProtocol::kVp8));
    }
    const auto beforeLater = services_.runTime->GetRunTime();
    // Run time follows real time and not the hand-driven clock, so a real pause is needed for the
    // strict comparison at the end. The check on the first metric allows equality, as no
    // measurable time need pass before the reading.
    std::this_thread::sleep_for(milliseconds(2));
    notifier->Notify(TelemetryEventType::ResumptionDetected);

    const auto metrics = Metrics();
    ASSERT_EQ(metrics.size(), 2u);
    EXPECT_EQ(metrics[0]->metricType, TelemetryTimeSeriesType::Stalled);
    EXPECT_EQ(metrics[1]->metricType, TelemetryTimeSeriesType::Buffering);
    for (const auto& metric : metrics) {
        EXPECT_EQ(metric->sessionId, std::optional<std::string>("session-1"));
        EXPECT_EQ(metric->streamId, std::optional<std::string>("stream-1"));
        EXPECT_EQ(metric->startTime, std::optional<TelemetryTimePoint>(created)) << *metric;
    }
    EXPECT_EQ(metrics[0]->identifier, std::optional<uint64_t>(7));
    EXPECT_EQ(metrics[0]->mediaType, std::optional<pipeline::MediaType>(pipeline::MediaType::kVideo));
    EXPECT_EQ(metrics[0]->mediaProtocol, std::optional<pipeline::MediaProtocol>(pipeline::MediaProtocol::kVp8));
    EXPECT_FALSE(metrics[1]->identifier) << "an event without a source leaves it empty";
    EXPECT_LE(metrics[0]->runTime, beforeLater);
    EXPECT_GT(metrics[1]->runTime, beforeLater);
}

TEST_F(TelemetryEventNotifierTest, MetricsWaitForTheIdsAndGoInOrderWhenTheyArrive) {
    const auto streamIds = services_.Ids();
    const auto notifier = services_.notifierFactory->CreateStreamEventNotifier("session-1", streamIds);
    for (uint64_t value : {1, 2, 3}) {
        RoundTrip(notifier, value);
    }
    EXPECT_TRUE(Metrics().empty());

    // The first id releases the three waiting metrics in the order they were raised.
    streamIds->OnNext("stream-1");
    RoundTrip(notifier, 4);
    // A later id applies only to metrics raised after it: value 4 has already gone out with
    // "stream-1", and value 5 goes with "stream-2".
    streamIds->OnNext("stream-2");
    RoundTrip(notifier, 5);

    const auto metrics = Metrics();
    ASSERT_EQ(metrics.size(), 5u);
    const std::vector<std::string> streams = {"stream-1", "stream-1", "stream-1", "stream-1", "stream-2"};
    for (size_t i = 0; i < metrics.size(); ++i) {
        EXPECT_EQ(metrics[i]->value, TelemetryValue(uint64_t{i + 1}));
        EXPECT_EQ(metrics[i]->sessionId, std::optional<std::string>("session-1"));
        EXPECT_EQ(metrics[i]->streamId, std::optional<std::string>(streams[i]));
    }
}

TEST_F(TelemetryEventNotifierTest, AnEmptySessionIdCountsAsKnown) {
    // An id that is present but empty does not hold the metric back. The stream id, which a
    // session notifier does not have, is left unset and is not waited for.
    RoundTrip(services_.notifierFactory->CreateSessionEventNotifier(""), 1);
    const auto metrics = Metrics();
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics[0]->sessionId, std::optional<std::string>(""));
    EXPECT_FALSE(metrics[0]->streamId);
}

TEST_F(TelemetryEventNotifierTest, DecorationsApplyInnermostFirstSoTheOutermostWins) {
    const auto notifier = services_.notifierFactory->CreateSessionEventNotifier("session-1");
    RoundTrip(notifier->DecorateWithKind(TelemetryMetricKind::RealTime)->DecorateWithResource("download"), 1);
    // The inner decoration is applied first and the outer one then overwrites the same field,
    // giving "outer". In the line above the two decorations set different fields, so both survive.
    RoundTrip(notifier->DecorateWithResource("inner")->DecorateWithResource("outer"), 2);
    RoundTrip(notifier->DecorateWithKind(TelemetryMetricKind::Http)->DecorateWithKind(TelemetryMetricKind::Https), 3);

    const auto metrics = Metrics();
    ASSERT_EQ(metrics.size(), 3u);
    EXPECT_EQ(metrics[0]->kind, std::optional<TelemetryMetricKind>(TelemetryMetricKind::RealTime));
    EXPECT_EQ(metrics[0]->resource, std::optional<std::string>("download"));
    EXPECT_EQ(metrics[1]->resource, std::optional<std::string>("outer"));
    EXPECT_FALSE(metrics[1]->kind);
    EXPECT_EQ(metrics[2]->kind, std::optional<TelemetryMetricKind>(TelemetryMetricKind::Https));
    for (const auto& metric : metrics) {
        EXPECT_EQ(metric->sessionId, std::optional<std::string>("session-1")) << "the innermost notifier's ids";
    }
}

TEST_F(TelemetryEventNotifierTest, ASpanIsMeasuredOnlyOnTheNotifierObjectItWasRaisedOn) {
    const auto notifier = services_.notifierFactory->CreateSessionEventNotifier("session-1");
    // Two equal decorations of one notifier are still separate objects, each with its own record
    // of when a span began.
    const auto audio = notifier->DecorateWithKind(TelemetryMetricKind::RealTime);
    const auto video = notifier->DecorateWithKind(TelemetryMetricKind::RealTime);
    audio->Notify(TelemetryEventType::RendererStarted);
    services_.clock->Advance(milliseconds(40));
    // Neither this object nor the plain notifier saw the renderer start, so their first frames
    // close no span and make no metric.
    video->Notify(TelemetryEventType::FirstFrameReceived);
    notifier->Notify(TelemetryEventType::FirstFrameReceived);
    EXPECT_TRUE(Metrics().empty());

    // The start was raised on this object and the clock has moved 40 ms since, so the value is 40.
    // The first frames raised elsewhere have not used up the span.
    audio->Notify(TelemetryEventType::FirstFrameReceived);
    const auto metrics = Metrics();
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics[0]->metricType, TelemetryTimeSeriesType::TimeToFirstFrame);
    EXPECT_EQ(metrics[0]->value, TelemetryValue(uint64_t{40}));
    EXPECT_EQ(metrics[0]->kind, std::optional<TelemetryMetricKind>(TelemetryMetricKind::RealTime));
}

TEST_F(TelemetryEventNotifierTest, DestroyingWithWaitingMetricsWarnsAndLateIdsReachNothing) {
    const auto sessionIds = services_.Ids();
    ::tavrin::test::CapturedWarnings warnings;
    {
        // No id arrives inside this scope, so the notifier is destroyed with all three metrics
        // still waiting.
        const auto notifier = Create(sessionIds, nullptr);
        for (uint64_t value : {1, 2, 3}) {
            RoundTrip(notifier, value);
        }
    }
    EXPECT_TRUE(warnings.Contains("Telemetry event notifier is destroying with [3] pending metric."));
    // The observable outlives the notifier, so this delivery has to find no receiver instead of
    // reaching a destroyed object.
    sessionIds->OnNext("session-1");
    EXPECT_TRUE(Metrics().empty());
}

TEST_F(TelemetryEventNotifierTest, AnEventTypeWithoutStrategiesFailsAndMakesNothing) {
    const auto notifier = Create(services_.Ids(), nullptr);
    // The event type is cast from a number for which the strategies have no entry, and that has to
    // surface as an exception. The callback is empty because it has no part in the outcome.
    EXPECT_THROW(notifier->NotifyWithCallback(
                     static_cast<TelemetryEventType>(6), std::nullopt, {}, [](TelemetryMetricBuilder*) {},
                     services_.strategyFactory->CreateStrategies()),
                 system::TavrinException);
}

TEST_F(TelemetryEventNotifierTest, ANotifierThatOutlivesItsTransmitterReportsNothingAndHoldsNoneOfIt) {
    const auto sessionIds = services_.Ids();
    const auto notifier = Create(sessionIds, nullptr)->DecorateWithResource("upload");
    RoundTrip(notifier, 1);
    const std::weak_ptr<test::RecordingTransmitter> transmitter = services_.transmitter;
    // The fixture's own references are dropped first. An expired pointer then proves that the
    // notifier, its decorator and the waiting metric do not keep the transmitter alive.
    services_.notifierFactory.reset();
    services_.transmitter.reset();
    EXPECT_TRUE(transmitter.expired());
    // Releases the waiting metric when there is no transmitter left to take it. This and the event
    // after it both have to end quietly.
    sessionIds->OnNext("session-1");
    RoundTrip(notifier, 2);
}

TEST_F(TelemetryEventNotifierTest, TheNullNotifierReportsNothingAndDecoratesToItself) {
    const auto& null = TelemetryNullEventNotifier::Instance();
    // Decorating returns the same object, so a chain of decorations that starts at the null
    // notifier stays silent however long it is.
    EXPECT_EQ(null->DecorateWithKind(TelemetryMetricKind::RealTime), null);
    EXPECT_EQ(null->DecorateWithResource("upload"), null);
    RoundTrip(null, 5);
    EXPECT_TRUE(Metrics().empty());
}

TEST_F(TelemetryEventNotifierTest, MetricsRaisedWhileTheIdsArriveAreEachSentOnceWithTheIds) {
    constexpr int kThreads = 4;
    constexpr int kEvents = 200;
    for (int round = 0; round < 5; ++round) {
        // Fresh services each round give an empty transmitter, so metrics of earlier rounds cannot
        // disturb the count.
        test::TelemetryTestServices services;
        const auto sessionIds = services.Ids();
        const auto notifier = TelemetryEventNotifier::CreateTelemetryEventNotifier(
            services.strategyFactory, services.transmitter, services.clock, services.runTime, services.logger,
            sessionIds, nullptr);
        const auto decorated = notifier->DecorateWithResource("upload");
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                for (int event = 0; event < kEvents; ++event) {
                    // Each event gets a value of its own: thread 2 with event 5 sends 2 * 200 + 5
                    // = 405. The values run from 0 to 799 and index the list of seen values
                    // directly.
                    RoundTrip(decorated, static_cast<uint64_t>(thread * kEvents + event));
                }
            });
        }
        // Delivered while the threads may be raising events, so some metrics can wait and be
        // released while others go straight out.
        sessionIds->OnNext("session-1");
        for (auto& thread : threads) {
            thread.join();
        }
        const auto metrics = services.transmitter->Metrics();
        // A metric lost in the change from waiting to direct sending would leave fewer than 4 *
        // 200 = 800. One sent twice is caught by the check of seen values below.
        ASSERT_EQ(metrics.size(), static_cast<size_t>(kThreads * kEvents));
        std::vector<bool> seen(kThreads * kEvents, false);
        for (const auto& metric : metrics) {
            ASSERT_EQ(metric->sessionId, std::optional<std::string>("session-1"));
            const auto value = std::get<uint64_t>(*metric->value);
            ASSERT_FALSE(seen[value]) << value;
            seen[value] = true;
        }
    }
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
