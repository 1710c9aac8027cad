/*
 * Sends metrics through a transmitter and checks its two outlets: observers subscribed to a
 * metric's type, and a recording producer that collects upload records. Transmit builds a small
 * metric and hands it over, while Collect notes the stream ids that one subscription hears. The
 * tests read the results straight after transmitting, without waiting, so they rely on delivery
 * being finished when the call returns. A subscription has to exist before a metric is sent in
 * order to hear it.
 */
#include "Protocol/Telemetry/TelemetryMetricTransmitter.h"

#include "Protocol/Telemetry/TelemetryMetricObserver.h"
#include "TelemetryTestServices.h"

#include "telemetry.pb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

class TelemetryMetricTransmitterTest : public ::testing::Test {
protected:
    // The stream ids heard, and the subscriptions that feed them. Members are destroyed in reverse
    // order, so the subscriptions go before the list their callbacks write to.
    struct Seen {
        std::vector<std::string> streams;
        std::vector<std::unique_ptr<disposable::IDisposable>> subscriptions;
    };

    // The callback keeps the raw pointer, so the Seen must outlive its subscription. A metric
    // without a stream id is noted as "-".
    static void Collect(const std::shared_ptr<ITelemetryMetricObserver>& observer, TelemetryTimeSeriesType type,
                        Seen* seen) {
        seen->subscriptions.push_back(
            observer->ObserveMetric(type)->Subscribe(observable::Subscriber<TelemetryMetric, std::exception>(
                [seen](const TelemetryMetric& metric) { seen->streams.push_back(metric.streamId.value_or("-")); })));
    }

    // The flag changes value and value type together, so a filter on the Bool type can tell two
    // metrics of the same stream apart.
    void Transmit(TelemetryTimeSeriesType type, const std::string& streamId, bool flag = false) const {
        TelemetryMetricBuilder builder;
        builder.metricType = type;
        builder.streamId = streamId;
        builder.value = flag ? TelemetryValue(true) : TelemetryValue(uint64_t{0});
        builder.valueType = flag ? TelemetryMetricValueType::Bool : TelemetryMetricValueType::Uint64;
        transmitter_.Transmit(std::move(builder));
    }

    test::TelemetryTestServices services_;
    // The order of these members matters: the observer needs the services' factory, and the
    // transmitter below needs the producer, the observer and the clock. Members are initialized in
    // the order they are declared.
    std::shared_ptr<TelemetryMetricObserver> observer_ = std::make_shared<TelemetryMetricObserver>(
        TelemetryMetricObserver::InitializeSubjectVector(services_.observableFactory));
    std::shared_ptr<test::RecordingProducer<::telemetry::MetricData>> producer_ =
        std::make_shared<test::RecordingProducer<::telemetry::MetricData>>();
    TelemetryMetricTransmitter transmitter_{producer_, "wss://example.com", "app/Linux/6.1",
                                            "1.2.3",   observer_,           services_.clock};
};

TEST_F(TelemetryMetricTransmitterTest, EveryMetricIsStampedWithTheContextAndReachesObserversOfItsType) {
    std::vector<std::string> printed;
    const auto subscription =
        observer_->ObserveMetric(TelemetryTimeSeriesType::RoundTripTime)
            ->Subscribe(
                observable::Subscriber<TelemetryMetric, std::exception>([&printed](const TelemetryMetric& metric) {
                    EXPECT_EQ(metric.environment, std::optional<std::string>("wss://example.com"));
                    EXPECT_EQ(metric.source, std::optional<std::string>("app/Linux/6.1"));
                    EXPECT_EQ(metric.version, std::optional<std::string>("1.2.3"));
                    printed.push_back(metric.streamId.value_or("-"));
                }));
    // A second subscriber on another type, to show that metrics do not cross from one type to
    // another.
    Seen other;
    Collect(observer_, TelemetryTimeSeriesType::OnTimePercentage, &other);

    TelemetryMetricBuilder builder;
    builder.metricType = TelemetryTimeSeriesType::RoundTripTime;
    // Fields already filled in show that the transmitter overwrites the context instead of only
    // filling gaps: "old" must not reach the observer or the upload record.
    builder.environment = "old";
    builder.source = "old";
    builder.version = "old";
    builder.streamId = "s1";
    transmitter_.Transmit(std::move(builder));
    Transmit(TelemetryTimeSeriesType::OnTimePercentage, "s2");

    EXPECT_EQ(printed, std::vector<std::string>{"s1"});
    EXPECT_EQ(other.streams, std::vector<std::string>{"s2"});
    // Asking twice for the same type gives the same observable, not a new one for each call.
    EXPECT_EQ(observer_->ObserveMetric(TelemetryTimeSeriesType::Stalled),
              observer_->ObserveMetric(TelemetryTimeSeriesType::Stalled));
    // One upload record, stamped like the metric; the type observed only locally makes none.
    const auto records = producer_->Records();
    // An assertion that ends the test, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->metrictype(), ::telemetry::RoundTripTime);
    EXPECT_EQ(records[0]->streamid(), "s1");
    EXPECT_EQ(records[0]->environment(), "wss://example.com");
    EXPECT_EQ(records[0]->source(), "app/Linux/6.1");
    EXPECT_EQ(records[0]->version(), "1.2.3");
}

TEST_F(TelemetryMetricTransmitterTest, DecorationsNarrowTheMetricsAndLateSubscribersMissEarlierOnes) {
    const auto type = TelemetryTimeSeriesType::RoundTripTime;
    Seen all;
    Collect(observer_, type, &all);
    // Sent while only the undecorated subscription exists, so "before" must show up in that list
    // alone.
    Transmit(type, "before");

    // The stream id is optional, so its presence is tested before it is read.
    const auto oneStream =
        observer_->Decorate([](const TelemetryMetric& metric) { return metric.streamId && *metric.streamId == "s1"; });
    // Decorating a decorated observer adds up the conditions: a metric must be of stream s1 and
    // also carry a Bool.
    const auto oneStreamFlags = oneStream->Decorate(
        [](const TelemetryMetric& metric) { return metric.valueType == TelemetryMetricValueType::Bool; });
    const auto none = observer_->Decorate([](const TelemetryMetric&) { return false; });
    Seen streams;
    Seen flags;
    Seen nothing;
    Collect(oneStream, type, &streams);
    Collect(oneStreamFlags, type, &flags);
    Collect(none, type, &nothing);

    // Of these four, the stream filter passes the first two and the combined filter only the
    // second, which is both s1 and a Bool. The last one has the right stream and flag but reaches
    // no list, as the subscriptions are all for RoundTripTime.
    Transmit(type, "s1");
    Transmit(type, "s1", true);
    Transmit(type, "s2", true);
    Transmit(TelemetryTimeSeriesType::Buffering, "s1", true);

    EXPECT_EQ(all.streams, (std::vector<std::string>{"before", "s1", "s1", "s2"}));
    EXPECT_EQ(streams.streams, (std::vector<std::string>{"s1", "s1"}));
    EXPECT_EQ(flags.streams, (std::vector<std::string>{"s1"}));
    EXPECT_TRUE(nothing.streams.empty());
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
