#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Math/IIntervalExponentialMovingAverage.h"
#include "Common/Math/IRollingMaximum.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/Payload.h"
#include "Rtp/JitterBufferRtpStatisticsSeriesNameType.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Records the delay a jitter buffer gives each held payload: a rolling maximum in the series
// "DelayAmountMaximum" and an interval moving average (500 ms intervals) in "DelayAmountAverage",
// both under the SSRC of the first tracked payload. The series are registered on first use and
// leave the registry with this object; without a time-series builder factory there are none. Used on the receive
// pipeline's thread only.
class SmartJitterBufferFilterStatistics {
public:
    SmartJitterBufferFilterStatistics(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const statistics::PointFactory>& pointFactory,
        const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory);

    void TrackDelayAmount(const pipeline::Payload& payload, const std::chrono::microseconds& delay);

private:
    void CreateTimeSeries(const std::string& ssrc);
    void AddStatisticPoint(const std::shared_ptr<statistics::ITimeSeries>& series, long long value) const;

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<math::IRollingMaximum<long long>> delayAmountMaximum_;
    const std::shared_ptr<math::IIntervalExponentialMovingAverage<long long>> delayAmountAverage_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    disposable::DisposableList disposables_;
    bool seriesCreated_ = false;
    std::shared_ptr<statistics::ITimeSeries> averageSeries_;
    std::shared_ptr<statistics::ITimeSeries> maximumSeries_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
