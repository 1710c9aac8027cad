/*
 * Turns each tracked delay into two gauge points, one from a rolling maximum and one from an
 * interval moving average. The first TrackDelayAmount call that has a builder factory registers
 * both series under the SSRC of its payload; that call and later ones feed the two aggregates and
 * offer the results to AddStatisticPoint. The aggregates are updated whether or not a series
 * exists, because AddStatisticPoint alone decides if a value is published.
 */
#include "Rtp/SmartJitterBufferFilterStatistics.h"

#include "Common/Math/IntervalExponentialMovingAverage.h"
#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/PointBuilder.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {
constexpr double kMaximumWeight = 0.5;
constexpr double kOutlierThreshold = 3.0;
constexpr double kOutlierThresholdGrowth = 1.2;
constexpr double kOutlierCompressionExponent = 0.25;
constexpr uint64_t kSamplesBeforeOutlierHandling = 5;
constexpr double kAverageWeight = 0.5;
constexpr std::chrono::microseconds kAverageInterval{500000};
}  // namespace

// The extremum factory is used only during construction and must not be null; the builder factory
// may be null, which TrackDelayAmount tests for.
SmartJitterBufferFilterStatistics::SmartJitterBufferFilterStatistics(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory)
    : timeProvider_(timeProvider),
      pointFactory_(pointFactory),
      delayAmountMaximum_(rollingExtremumFactory->CreateRollingMaximum<long long>(kMaximumWeight)),
      delayAmountAverage_(std::make_shared<math::IntervalExponentialMovingAverage<long long>>(
          kOutlierThreshold, kOutlierThresholdGrowth, kOutlierCompressionExponent, kSamplesBeforeOutlierHandling,
          kAverageWeight, kAverageInterval)),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory) {}

void SmartJitterBufferFilterStatistics::CreateTimeSeries(const std::string& ssrc) {
    // The two series differ only in name and target. The builder gets a pointer to the member that
    // TrackDelayAmount reads right afterwards.
    const auto create = [&](JitterBufferRtpStatisticsSeriesNameType type,
                            std::shared_ptr<statistics::ITimeSeries>* series) {
        const char* const name = GetSeriesName(type);
        auto registration = timeSeriesBuilderFactory_->CreateTimeSeriesBuilder()
                                .WithMonitoredResourceLabel("ssrc", ssrc)
                                .WithMetricKind(statistics::MetricKind::GAUGE)
                                .WithValueType(statistics::ValueType::INT64)
                                .WithUnitType(statistics::UnitType::microseconds)
                                .WithMetricType(name)
                                .WithMonitoredResourceType("Stream")
                                .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrc, name), series);
        // The list takes ownership, so the registration outlives this call; a null one is left
        // out.
        if (registration) {
            disposables_.AddDisposable(std::move(registration));
        }
    };
    create(JitterBufferRtpStatisticsSeriesNameType::DelayAmountAverage, &averageSeries_);
    create(JitterBufferRtpStatisticsSeriesNameType::DelayAmountMaximum, &maximumSeries_);
}

void SmartJitterBufferFilterStatistics::TrackDelayAmount(const pipeline::Payload& payload,
                                                         const std::chrono::microseconds& delay) {
    // The flag is set before the work, so registration is tried once, and a later payload with
    // another SSRC still lands in the series of the first.
    if (!seriesCreated_ && timeSeriesBuilderFactory_) {
        seriesCreated_ = true;
        CreateTimeSeries(std::to_string(static_cast<uint32_t>(payload.GetPayloadIdentifier().GetValue())));
    }
    // Delays enter as microsecond counts, matching the unit of the series: 20 ms is added as
    // 20000.
    AddStatisticPoint(maximumSeries_, delayAmountMaximum_->Add(delay.count()));
    // The average works over time intervals, so it also needs the moment of the sample; the steady
    // clock is not moved by wall-clock changes.
    AddStatisticPoint(averageSeries_,
                      delayAmountAverage_->Add(delay.count(), timeProvider_->GetSteadyClockTimePoint()));
}

void SmartJitterBufferFilterStatistics::AddStatisticPoint(const std::shared_ptr<statistics::ITimeSeries>& series,
                                                          long long value) const {
    // CanAddPoint is asked before the point is built, so a refused value costs no builder.
    if (series == nullptr || !series->CanAddPoint()) {
        return;
    }
    series->AddPoint(pointFactory_->CreatePointBuilder()
                         .WithMetricKind(statistics::MetricKind::GAUGE)
                         .WithIntegerStatsValue(value)
                         .BuildPoint());
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
